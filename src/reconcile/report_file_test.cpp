#include "reconcile/report_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dosservice/date_time_fields.h"
#include "dosservice/run_stop.h"
#include "platform/memory/file_system_memory.h"
#include "reconcile/report_fields.h"
#include "reconcile/report_fields_testing.h"
#include "reconcile/report_file_testing.h"

namespace velto {
namespace {

// A clock that gives, in turn, the moments it was handed (the last one repeats): the clock
// moves on at every reading; it counts how often it was read.
class SequenceClock : public Clock {
 public:
  LocalMoment LocalNow() override {
    ++reads;
    const LocalMoment moment = moments.front();
    if (moments.size() > 1) moments.pop_front();
    return moment;
  }
  std::uint64_t MonotonicNanoseconds() override { return 0; }
  std::int64_t SecondsNow() override { return 0; }
  void Sleep(std::uint64_t) override {}

  std::deque<LocalMoment> moments{{{1990, 3, 5}, {14, 7, 32, 60}}};
  int reads = 0;
};

// Notes the statement the run stands at.
class RecordingCheck : public StatementCheck {
 public:
  void Before(Statement statement) override { current = statement; }
  std::optional<Statement> current;
};

const std::string kLineEnd = "\r\n";
const std::string kRule(80, '-');
const std::string kH1 = "03-05-1990    14:07:33";
const std::string kH2 = "DOS Directory                  - C:\\UPLOADS";
const std::string kH3 = "To RBBS File Directory Listing - FILES.BBS";
const std::string kH4 =
    "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing";
const std::string kF2 = "Report Completed - 03-05-1990    14:07:33";

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + kLineEnd;
  return bytes;
}

// The block of a run with the fixed clock, around the given body lines.
std::string Block(const std::vector<std::string>& body) {
  std::vector<std::string> lines = {kH1, kH2, kH3, kH4, kRule};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.insert(lines.end(), {kRule, kF2, " "});
  return Lines(lines);
}

// The run-time error the action stops with; 0 when it returns.
int StopNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.kind, StopKind::RunError);
    return Number(stop.error);
  }
  return 0;
}

class ReportFileTest : public ::testing::Test {
 protected:
  static constexpr const char* kReportPath = "C:\\UPLOADS\\NEW.TXT";

  ReportFileTest() {
    fs.AddDirectory("C:\\UPLOADS");
    fs.SetCurrentDirectoryForTest("\\UPLOADS");
  }

  void Header(const std::string& report_path = "NEW.TXT") {
    WriteReportHeader(report, report_path, "C:\\UPLOADS", "FILES.BBS");
  }
  // Writes entry line i, 44 characters, numbered in its name and size.
  void Entry(int i) {
    const std::string name = EntryName(i);
    report.WriteEntryLine({name, static_cast<std::uint64_t>(i) * 1000, {3, 5, 1990}, {14, 7, 0}});
  }
  void Entries(int count) {
    for (int i = 0; i < count; ++i) Entry(i);
  }
  static std::string EntryName(int i) { return "FILE" + std::to_string(i) + ".ZIP"; }
  static std::string EntryLineText(int i) {
    return NameField(EntryName(i)) + "  " + SizeField(static_cast<std::uint64_t>(i) * 1000) +
           "  03/05/90  02:07p  ";
  }
  std::string Report() const { return fs.Contents(kReportPath).value_or("<missing>"); }
  int Label() const { return check.current ? StatementLabel(*check.current) : -1; }

  MemoryFileSystem fs;
  SequenceClock clock;
  RecordingCheck check;
  ReportFile report{fs, clock, check};
};

// Entry values as the walk delivers them, through the field rules, to the line's bytes.
TEST_F(ReportFileTest, EntryValuesGiveTheirLine) {
  struct Case {
    const char* name;
    std::uint64_t size;
    int year, month, day, hour, minute, second;
    const char* line;
  };
  const Case cases[] = {
      {"FOO.ZIP", 1234, 1990, 3, 5, 14, 7, 32, "FOO.ZIP             1234  03/05/90  02:07p  "},
      {"A", 0, 1990, 3, 5, 0, 15, 0, "A                      0  03/05/90  00:15a  "},
      {"A", 5, 1990, 3, 5, 12, 30, 0, "A                      5  03/05/90  12:30p  "},
      {"A", 65535, 1990, 3, 5, 13, 0, 0, "A                  65535  03/05/90  01:00p  "},
      {"A", 65536, 1990, 3, 5, 23, 59, 58, "A                  65536  03/05/90  11:59p  "},
      {"A", 123456, 1999, 12, 31, 9, 5, 30, "A                 123456  12/31/99  09:05a  "},
      {"A", 99999999, 2000, 1, 1, 0, 0, 0, "A               99999999  01/01/00  00:00a  "},
      {"A", 999999999, 2024, 2, 29, 0, 0, 0, "A              999999999  02/29/24  00:00a  "},
      {"A", 1000000000, 2107, 12, 31, 0, 0, 0, "A             1000000000  12/31/07  00:00a  "},
      {"A", 4294967295, 1980, 1, 1, 0, 63, 62, "A             4294967295  01/01/80  00:63a  "},
      {"A", 10000000000, 1980, 1, 1, 0, 0, 0, "A             10000000000  01/01/80  00:00a  "},
      {"ABCDEFGH.XYZ", 7, 1980, 1, 1, 0, 0, 0, "ABCDEFGH.XYZ           7  01/01/80  00:00a  "},
  };
  Header();
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    report.WriteEntryLine({c.name, c.size, {c.month, c.day, c.year}, {c.hour, c.minute, c.second}});
    expected.push_back(c.line);
  }
  report.WriteReportFooter();
  EXPECT_EQ(Report(), Block(expected));
}

// Lines of long and short names in turn over several written blocks: each line and each
// block reuse the storage of the one before, and no byte of a longer one stays behind.
TEST_F(ReportFileTest, LongAndShortLinesInTurnOverManyBlocksKeepTheirOwnBytes) {
  Header();
  std::vector<std::string> expected;
  for (int i = 0; i < 60; ++i) {
    const std::string name =
        i % 2 == 0 ? "A LONG NAME OF MANY LETTERS " + std::to_string(i) + ".ZIP" : "B.C";
    const std::uint64_t size = i % 3 == 0 ? 12345678901ull : static_cast<std::uint64_t>(i);
    report.WriteEntryLine({name, size, {3, 5, 1990}, {14, 7, 0}});
    expected.push_back(NameField(name) + "  " + SizeField(size) + "  03/05/90  02:07p  ");
  }
  report.WriteReportFooter();
  EXPECT_EQ(Report(), Block(expected));
}

// What the file held before the run, and what it holds after a block with "Nothing Done". A
// block added at the end of a file that does not end in a line end begins on a line of its own.
TEST_F(ReportFileTest, AppendsAtTheFirstCtrlZOfTheLast128BytesElseAtTheEnd) {
  const std::string block = Block({"Nothing Done"});
  const std::string x200(200, 'x');
  struct Case {
    const char* what;
    std::optional<std::string> before;
    std::string after;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, block},
      {"empty file", "", block},
      {"ends in a line end", "old\r\n", "old\r\n" + block},
      {"last byte Ctrl-Z", "old\r\n\x1a", "old\r\n" + block},
      {"Ctrl-Z more than 128 bytes before the end", "\x1a" + x200, "\x1a" + x200 + "\r\n" + block},
      {"300 bytes, Ctrl-Z at 200", x200 + "\x1a" + std::string(99, 'y'), x200 + block},
      {"Ctrl-Z exactly 128 bytes before the end", "ab\x1a" + std::string(127, 'c'), "ab" + block},
      {"Ctrl-Z 129 bytes before the end", "ab\x1a" + std::string(128, 'c'),
       "ab\x1a" + std::string(128, 'c') + "\r\n" + block},
      {"the first of two Ctrl-Z",
       "ab\x1a"
       "cd\x1a",
       "ab" + block},
      {"short file without Ctrl-Z", "abc", "abc\r\n" + block},
      {"a line feed alone at the end", "abc\n", "abc\n\r\n" + block},
      {"one byte", "\r", "\r\r\n" + block},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem file_system;
    file_system.AddDirectory("C:\\UPLOADS");
    file_system.SetCurrentDirectoryForTest("\\UPLOADS");
    if (c.before) file_system.AddFile(kReportPath, *c.before);
    ReportFile file{file_system, clock, check};
    WriteReportHeader(file, "NEW.TXT", "C:\\UPLOADS", "FILES.BBS");
    file.WriteNothingDone();
    file.WriteReportFooter();
    EXPECT_EQ(file_system.Contents(kReportPath), c.after);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file_system.OpenHandles().empty());
  }
}

TEST_F(ReportFileTest, TwoRunsGiveTwoBlocks) {
  for (int run = 0; run < 2; ++run) {
    Header();
    report.WriteNothingDone();
    report.WriteReportFooter();
  }
  EXPECT_EQ(Report(), Block({"Nothing Done"}) + Block({"Nothing Done"}));
}

TEST_F(ReportFileTest, AllListedGivesHeaderStraightFollowedByFooter) {
  Header();
  report.WriteReportFooter();
  EXPECT_EQ(Report(), Block({}));
}

TEST_F(ReportFileTest, CompleteBlockByteForByte) {
  clock.moments = {{{1990, 3, 5}, {23, 59, 59, 10}}, {{1990, 3, 5}, {0, 0, 1, 49}}};
  const std::string scan_path = "C:\\" + std::string(47, 'D');  // 50 characters
  WriteReportHeader(report, "NEW.TXT", scan_path, "FILES.BBS");
  report.WriteEntryLine({"FOO.ZIP", 1234, {3, 5, 1990}, {14, 7, 32}});
  report.WriteReportFooter();
  const std::string expected =
      "03-05-1990    23:59:59\r\n"
      "DOS Directory                  - C:\\" +
      std::string(47, 'D') +
      "\r\n"
      "To RBBS File Directory Listing - FILES.BBS\r\n"
      "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing\r\n" +
      kRule +
      "\r\n"
      "FOO.ZIP             1234  03/05/90  02:07p  \r\n" +
      kRule +
      "\r\n"
      "Report Completed - 03-05-1990    00:00:01\r\n"
      " \r\n";
  EXPECT_EQ(Report(), expected);
  // Each stamp reads the clock once, when its line is written.
  EXPECT_EQ(clock.reads, 2);
}

// A block begun in the last second of a day and ended in the first of the next: each stamp
// is the date and time of one moment, never one day's date with the next day's time.
TEST_F(ReportFileTest, StampsAcrossMidnightEachTellOneMoment) {
  clock.moments = {
      {{1990, 3, 4}, {23, 59, 59, 99}}, {{1990, 3, 5}, {0, 0, 0, 0}}, {{1990, 3, 5}, {0, 0, 0, 1}}};
  WriteReportHeader(report, "NEW.TXT", "C:\\UPLOADS", "FILES.BBS");
  report.WriteReportFooter();
  const std::string bytes = Report();
  EXPECT_EQ(bytes.substr(0, bytes.find(kLineEnd)), "03-04-1990    23:59:59");
  EXPECT_NE(bytes.find(kLineEnd + "Report Completed - 03-05-1990    00:00:00" + kLineEnd),
            std::string::npos)
      << bytes;
}

// Every write ends on a line end: whole lines, 512 bytes or more, so a kill never tears one.
TEST_F(ReportFileTest, DiskFileIsLockedAndWrittenInWholeLinesOf512BytesOrMore) {
  fs.AddFile(kReportPath, "old\r\n");
  Header();
  EXPECT_EQ(fs.CallCount(FsCall::Lock), 1u);
  EXPECT_EQ(Report(), "old\r\n");  // the header waits in the buffer
  const std::string header = Lines({kH1, kH2, kH3, kH4, kRule});
  int count = 0;
  while (header.size() + 46 * (count + 1) < 512) Entry(count++);
  EXPECT_EQ(Report(), "old\r\n");
  Entry(count);
  std::string lines;
  for (int i = 0; i <= count; ++i) lines += EntryLineText(i) + kLineEnd;
  EXPECT_EQ(Report(), "old\r\n" + header + lines);
  EXPECT_GE((header + lines).size(), 512u);
  report.WriteReportFooter();
  EXPECT_EQ(fs.CallCount(FsCall::Sync), 1u);
}

// Lines short and long, one far longer than a block, through to the footer: after each line
// the file holds exactly the blocks due so far, each written at once the moment the lines
// waiting reach 512 bytes, the line that crosses the mark whole in its block.
TEST_F(ReportFileTest, EveryBlockIsWrittenWhenItsLinesReach512Bytes) {
  fs.AddFile(kReportPath, "old\r\n");
  Header();
  std::string written = "old\r\n";
  std::string waiting = Lines({kH1, kH2, kH3, kH4, kRule});
  std::uint32_t writes = 0;
  const auto due = [&](const std::string& line) {
    waiting += line + kLineEnd;
    if (waiting.size() >= 512) {
      written += waiting;
      waiting.clear();
      ++writes;
    }
  };
  const auto after_line = [&](const std::string& line) {
    due(line);
    ASSERT_EQ(Report(), written);
    ASSERT_EQ(fs.CallCount(FsCall::Write), writes);
  };
  const std::size_t name_lengths[] = {7, 12, 13, 300, 1, 2000, 12, 12, 5000, 8, 100, 4};
  for (int round = 0; round < 3; ++round) {
    for (const std::size_t length : name_lengths) {
      SCOPED_TRACE(length);
      const std::string name(length, static_cast<char>('A' + length % 26));
      const std::uint64_t size = length * 1000003;
      report.WriteEntryLine({name, size, {3, 5, 1990}, {14, 7, 0}});
      after_line(NameField(name) + "  " + SizeField(size) + "  03/05/90  02:07p  ");
    }
  }
  // The footer's lines go by the same rule, a long one of a second section among them; the
  // close writes what waits.
  const std::vector<std::string> section = {std::string(3000, 'L'), "short"};
  report.WriteReportFooter(section);
  for (const std::string& line : {kRule, section[0], section[1], kF2, std::string(" ")}) {
    due(line);
  }
  EXPECT_EQ(Report(), written + waiting);
  EXPECT_EQ(fs.CallCount(FsCall::Write), writes + (waiting.empty() ? 0 : 1));
}

TEST_F(ReportFileTest, DeviceGetsEveryLineAtOnceWithoutLockOrSearch) {
  fs.AddDevice("C:\\UPLOADS\\TTY");
  Header("TTY");
  EXPECT_EQ(fs.Contents("C:\\UPLOADS\\TTY"), Lines({kH1, kH2, kH3, kH4, kRule}));
  Entry(1);
  EXPECT_EQ(fs.Contents("C:\\UPLOADS\\TTY"), Lines({kH1, kH2, kH3, kH4, kRule, EntryLineText(1)}));
  report.WriteReportFooter();
  EXPECT_EQ(fs.Contents("C:\\UPLOADS\\TTY"), Block({EntryLineText(1)}));
  EXPECT_EQ(fs.CallCount(FsCall::Lock), 0u);
  EXPECT_EQ(fs.CallCount(FsCall::Read), 0u);
  EXPECT_EQ(fs.CallCount(FsCall::Size), 0u);
  EXPECT_TRUE(fs.OpenHandles().empty());
}

// Failures of the open: the number, nothing written, nothing left open, label 210.
TEST_F(ReportFileTest, OpenFailuresLeaveTheReportAsItWas) {
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> setup;
    std::string report_path;
    int number;
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"empty name", [](MemoryFileSystem&) {}, "", 52, std::nullopt},
      {"missing directory", [](MemoryFileSystem&) {}, "NOWHERE\\NEW.TXT", 76, std::nullopt},
      {"read-only file",
       [](MemoryFileSystem& f) {
         FileStamp read_only;
         read_only.attribute = kAttrReadOnly;
         f.AddFile(kReportPath, "old\r\n", read_only);
       },
       "NEW.TXT", 75, "old\r\n"},
      {"opens for writing only",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old\r\n");
         f.FailCall(FsCall::OpenReport, 1, DosError::AccessDenied);
       },
       "NEW.TXT", 75, "old\r\n"},
      {"sharing violation",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old\r\n");
         f.FailCall(FsCall::OpenReport, 1, DosError::SharingViolation);
       },
       "NEW.TXT", 70, "old\r\n"},
      {"locked by another run",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old\r\n\x1a");
         f.MarkLockedByOther(kReportPath);
       },
       "NEW.TXT", 70, "old\r\n\x1a"},
      {"directory full",
       [](MemoryFileSystem& f) { f.FailCall(FsCall::CreateReport, 1, DosError::CannotMake); },
       "NEW.TXT", 67, std::nullopt},
      {"no handle left to create",
       [](MemoryFileSystem& f) { f.FailCall(FsCall::CreateReport, 1, DosError::TooManyOpenFiles); },
       "NEW.TXT", 67, std::nullopt},
      {"create refused",
       [](MemoryFileSystem& f) { f.FailCall(FsCall::CreateReport, 1, DosError::AccessDenied); },
       "NEW.TXT", 75, std::nullopt},
      {"other open failure",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old");
         f.FailCall(FsCall::OpenReport, 1, DosError::TooManyOpenFiles);
       },
       "NEW.TXT", 75, "old"},
      {"size not found",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old");
         f.FailCall(FsCall::Size, 1, DosError::InvalidFunction);
       },
       "NEW.TXT", 63, "old"},
      {"read fails",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old");
         f.FailCall(FsCall::Read, 1, DosError::AccessDenied);
       },
       "NEW.TXT", 75, "old"},
      {"read meets a lock",
       [](MemoryFileSystem& f) {
         f.AddFile(kReportPath, "old");
         f.FailCall(FsCall::Read, 1, DosError::LockViolation);
       },
       "NEW.TXT", 70, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem file_system;
    file_system.AddDirectory("C:\\UPLOADS");
    file_system.SetCurrentDirectoryForTest("\\UPLOADS");
    c.setup(file_system);
    RecordingCheck at;
    ReportFile file{file_system, clock, at};
    EXPECT_EQ(
        StopNumber([&] { WriteReportHeader(file, c.report_path, "C:\\UPLOADS", "FILES.BBS"); }),
        c.number);
    EXPECT_EQ(at.current, Statement::OpenReport);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file_system.OpenHandles().empty());
    EXPECT_EQ(file_system.Contents(kReportPath), c.after);
    if (c.number == 52) {
      EXPECT_EQ(file_system.CallCount(FsCall::OpenReport), 0u);
    }
  }
}

// The write that found the disk full is cut back: the report ends on the last whole line.
TEST_F(ReportFileTest, DiskFullAmongEntryLinesKeepsTheWholeLinesTakenAndCloses) {
  fs.SetDiskCapacity(600);
  Header();
  EXPECT_EQ(StopNumber([&] { Entries(30); }), 61);
  EXPECT_EQ(Label(), 220);
  std::string lines;
  for (int i = 0; i < 30; ++i) lines += EntryLineText(i) + kLineEnd;
  const std::string all = Lines({kH1, kH2, kH3, kH4, kRule}) + lines;
  const std::size_t first_write = all.find(kLineEnd, 510) + 2;  // the first line end at 512 on
  EXPECT_EQ(Report(), all.substr(0, first_write));
  EXPECT_EQ(fs.CallCount(FsCall::Sync), 1u);
  EXPECT_FALSE(report.IsOpen());
  EXPECT_TRUE(fs.OpenHandles().empty());
  report.Close();  // the stop finds nothing left to close
  EXPECT_EQ(fs.CallCount(FsCall::Close), 2u);
}

// Cut back, never below what the file held at the open.
TEST_F(ReportFileTest, DiskFullAtTheFooterIsLine300) {
  fs.AddFile(kReportPath, "old\r\n");
  fs.SetDiskCapacity(300);
  Header();
  Entries(2);
  EXPECT_EQ(StopNumber([&] { report.WriteReportFooter(); }), 61);
  EXPECT_EQ(Label(), 300);
  EXPECT_EQ(Report(), "old\r\n");
  EXPECT_FALSE(report.IsOpen());
  EXPECT_TRUE(fs.OpenHandles().empty());
}

// Written under whatever name, the listing the run has read is never the report.
TEST_F(ReportFileTest, TheListingIsRefusedAsTheReport) {
  fs.AddFile("C:\\UPLOADS\\FILES.BBS", "FOO.ZIP\r\n");
  for (const char* name : {"FILES.BBS", "C:\\UPLOADS\\.\\FILES.BBS"}) {
    SCOPED_TRACE(name);
    try {
      WriteReportHeader(report, name, "C:\\UPLOADS", "FILES.BBS");
      ADD_FAILURE() << "not refused";
    } catch (const RunStop& stop) {
      EXPECT_EQ(Number(stop.error), 75);
      EXPECT_EQ(stop.detail, std::string(name) + ": refused: the report is the listing");
    }
    EXPECT_EQ(Label(), 210);
    EXPECT_FALSE(report.IsOpen());
    EXPECT_TRUE(fs.OpenHandles().empty());
    EXPECT_EQ(fs.Contents("C:\\UPLOADS\\FILES.BBS"), "FOO.ZIP\r\n");
  }
}

TEST_F(ReportFileTest, RefusedWriteLeavesTheFileOpenForTheStop) {
  fs.FailCall(FsCall::Write, 1, DosError::AccessDenied);
  Header();
  EXPECT_EQ(StopNumber([&] { Entries(30); }), 75);
  EXPECT_EQ(Label(), 220);
  EXPECT_TRUE(report.IsOpen());
  report.Close();
  EXPECT_FALSE(report.IsOpen());
  EXPECT_TRUE(fs.OpenHandles().empty());
  EXPECT_EQ(Report(), "");  // the refused text is not offered again at the close
}

TEST_F(ReportFileTest, StopCloseKeepsHeaderAndEntriesWithoutFooter) {
  Header();
  Entries(2);
  report.Close();
  EXPECT_EQ(Report(), Lines({kH1, kH2, kH3, kH4, kRule, EntryLineText(0), EntryLineText(1)}));
  EXPECT_EQ(fs.CallCount(FsCall::Sync), 1u);
  report.Close();
  EXPECT_EQ(fs.CallCount(FsCall::Close), 2u);  // the create's close and this one
}

TEST_F(ReportFileTest, FailedCommitIsGivenUpAnd75) {
  fs.FailCall(FsCall::Sync, 1, DosError::AccessDenied);
  Header();
  EXPECT_EQ(StopNumber([&] { report.WriteReportFooter(); }), 75);
  EXPECT_EQ(Label(), 300);
  EXPECT_FALSE(report.IsOpen());
  EXPECT_TRUE(fs.OpenHandles().empty());
  EXPECT_EQ(StopNumber([&] { report.Close(); }), 0);
}

}  // namespace
}  // namespace velto
