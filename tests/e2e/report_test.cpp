// The report on real files: where a block begins in an existing report, and the entry
// lines' size, date and time fields for real sizes and time stamps.

#include "report.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "e2e_support.h"
#include "normal_run.h"

namespace velto::e2e {
namespace {

// A report as a run finds it, and how much of it stays in front of the new block.
struct AppendCase {
  const char* name;
  std::optional<std::string> old;  // nothing: the report does not exist yet
  size_t kept = 0;                 // the block begins at this offset
  const char* lead = "";           // what comes first: a line end behind a torn last line
};

std::string Filler(size_t count, char c = 'x') {
  return std::string(count, c);
}

// 300 bytes with Ctrl-Z at `offset`.
std::string CtrlZAt(size_t offset) {
  std::string bytes = Filler(300);
  bytes[offset] = '\x1a';
  return bytes;
}

const AppendCase kAppendCases[] = {
    {"MissingFile", std::nullopt, 0},
    {"EmptyFile", "", 0},
    {"EndingInLineEnd", "AN EARLIER REPORT\r\n", 19},
    {"EndingWithoutLineEnd", "NO LINE END", 11, "\r\n"},
    {"LastByteCtrlZ", "AN EARLIER REPORT\r\n\x1a", 19},
    {"CtrlZMoreThan128BeforeTheEnd", "A\x1a" + Filler(200) + "\r\n", 204},
    {"CtrlZAt200Of300", CtrlZAt(200), 200},
    {"CtrlZExactly128BeforeTheEnd", CtrlZAt(172), 172},
    {"CtrlZ129BeforeTheEnd", CtrlZAt(171), 300, "\r\n"},
    {"FirstOfTwoCtrlZ",
     [] {
       std::string bytes = CtrlZAt(250);
       bytes[280] = '\x1a';
       return bytes;
     }(),
     250},
    {"CtrlZInAShortFile", "AB\r\x1aZZ", 3},
};

// Names the case in test output.
void PrintTo(const AppendCase& c, std::ostream* out) {
  *out << c.name;
}

class AppendTest : public ::testing::TestWithParam<AppendCase> {
 protected:
  TempDir temp_;
};

TEST_P(AppendTest, BlockBeginsAtTheFirstCtrlZOfTheLast128BytesElseAtTheEnd) {
  const AppendCase& c = GetParam();
  WriteFile(temp_ / "board/ONE.ZIP", "one");
  SetMtime(temp_ / "board/ONE.ZIP", LocalTime(1990, 5, 15, 14, 7, 32));
  WriteFile(temp_ / "board/files.bbs", "FILES.BBS      1\r\n");
  if (c.old) WriteFile(temp_ / "NEW.TXT", *c.old);

  const NormalRun run = RunNormally({"files.bbs", "board", "..\\new.txt"}, temp_.path());

  const std::string block = ExpectedBlock(
      "BOARD", "FILES.BBS", {Line("ONE.ZIP     ", "         3", "05/15/90", "02:07p")});
  const std::string kept = c.old ? c.old->substr(0, c.kept) : "";
  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"), kept + c.lead + block));
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendTest, ::testing::ValuesIn(kAppendCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FieldTest : public E2eTest {};

// A file of the walk with the size and time stamp it is given, and its fields as reported.
struct Entry {
  const char* name;
  off_t size;
  std::time_t mtime;
  const char* size_field;
  const char* date;
  const char* time;
};

TEST_F(FieldTest, EntryLinesShowTrueSizesAndTwoDigitYears) {
  const std::time_t old = LocalTime(1990, 5, 15, 14, 7, 32);
  const Entry entries[] = {
      // Sizes: right-aligned behind a blank up to nine digits, ten digits fill the field,
      // more widen it.
      {"ZERO.DAT", 0, old, "         0", "05/15/90", "02:07p"},
      {"FIVE.DAT", 5, old, "         5", "05/15/90", "02:07p"},
      {"S65535.DAT", 65535, old, "     65535", "05/15/90", "02:07p"},
      {"S65536.DAT", 65536, old, "     65536", "05/15/90", "02:07p"},
      {"S999M.DAT", 999'999'999, old, " 999999999", "05/15/90", "02:07p"},
      {"S1G.DAT", 1'000'000'000, old, "1000000000", "05/15/90", "02:07p"},
      {"S4G.DAT", 4'294'967'295, old, "4294967295", "05/15/90", "02:07p"},
      {"S4GPLUS1.DAT", 4'294'967'296, old, "4294967296", "05/15/90", "02:07p"},
      {"S10G.DAT", 10'000'000'000, old, "10000000000", "05/15/90", "02:07p"},
      // Dates and times: the year's last two digits; the 12-hour clock with a or p.
      {"T1990.DAT", 1, LocalTime(1990, 3, 5, 14, 7, 32), "         1", "03/05/90", "02:07p"},
      {"T2000.DAT", 1, LocalTime(2000, 1, 1, 0, 15, 0), "         1", "01/01/00", "00:15a"},
      {"T2024.DAT", 1, LocalTime(2024, 2, 29, 12, 30, 0), "         1", "02/29/24", "12:30p"},
      {"T1999.DAT", 1, LocalTime(1999, 12, 31, 23, 59, 58), "         1", "12/31/99", "11:59p"},
      {"T1159.DAT", 1, LocalTime(2010, 6, 15, 11, 59, 0), "         1", "06/15/10", "11:59a"},
      {"T1200.DAT", 1, LocalTime(2010, 6, 15, 12, 0, 0), "         1", "06/15/10", "12:00p"},
      {"T1259.DAT", 1, LocalTime(2010, 6, 15, 12, 59, 0), "         1", "06/15/10", "12:59p"},
      {"T2010.DAT", 1, LocalTime(2010, 6, 15, 13, 0, 0), "         1", "06/15/10", "01:00p"},
      {"T2001.DAT", 1, LocalTime(2001, 9, 9, 0, 0, 1), "         1", "09/09/01", "00:00a"},
      // Outside the DOS years: the first and the last day DOS can note.
      {"T1975.DAT", 1, LocalTime(1975, 6, 1, 10, 0, 0), "         1", "01/01/80", "00:00a"},
      {"T2150.DAT", 1, LocalTime(2150, 6, 1, 10, 0, 0), "         1", "12/31/07", "11:59p"},
  };
  std::vector<std::pair<std::string, std::string>> lines;
  for (const Entry& e : entries) {
    const std::string path = At("board/") + e.name;
    MakeSparseFile(path, e.size);
    SetMtime(path, e.mtime);
    lines.emplace_back(e.name, Line(NameField(e.name), e.size_field, e.date, e.time));
  }
  WriteFile(At("files.bbs"), "");

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  std::sort(lines.begin(), lines.end());
  std::vector<std::string> body;
  for (const auto& line : lines) body.push_back(line.second);
  EXPECT_TRUE(ReportIs(run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS", body)));
}

// A name in UTF-8 takes a column per character, so that its size, date and time stand where
// everyone else's do; a name that is no UTF-8 (Latin-1 bytes) a column per byte.
TEST_F(FieldTest, NamesOfOtherScriptsArePaddedByTheirCharacters) {
  const std::time_t old = LocalTime(1990, 5, 15, 14, 7, 32);
  for (const char* name :
       {"\u0417\u0410\u0413\u0420\u0423\u0417\u041A\u0410.ARC",  // ЗАГРУЗКА
        "\u00E9t\u00E9.txt", "\u041F\u0440\u0438\u0432\u0435\u0442.zip", "caf\xE9.zip",
        "\u043D\u0430\u0448 \u0444\u0430\u0439\u043B "
        "\u043F\u043E\u0434\u043B\u0438\u043D\u043D\u0435\u0435.txt"}) {
    WriteFile(At("board/") + name, "12345");
    SetMtime(At("board/") + name, old);
  }
  WriteFile(At("files.bbs"), "");

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\new.txt"}, temp_.path());

  const auto line = [](const std::string& field) {
    return Line(field, "         5", "05/15/90", "02:07p");
  };
  EXPECT_TRUE(ReportIs(
      run, FindIgnoringCase(temp_.path(), "NEW.TXT"),
      ExpectedBlock("BOARD", "..\\FILES.BBS",
                    {line("CAF\xE9.ZIP    "), line("\u00E9T\u00E9.TXT     "),
                     line("\u0417\u0410\u0413\u0420\u0423\u0417\u041A\u0410.ARC"),
                     line("\u041F\u0440\u0438\u0432\u0435\u0442.ZIP  "),
                     line("\u043D\u0430\u0448 \u0444\u0430\u0439\u043B "
                          "\u043F\u043E\u0434\u043B\u0438\u043D\u043D\u0435\u0435.TXT")})));
}

// The far end of a fifo, read on a thread of its own while velto writes the near end.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), thread_([this] { Read(); }) {}
  ~FifoReader() { Finish(); }

  // Stops reading once the fifo is drained; gives all it received.
  std::string Finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return received_;
  }

 private:
  void Read() {
    for (;;) {
      pollfd wait{fd_, POLLIN, 0};
      poll(&wait, 1, 50);
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        received_.append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (stop_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // no writer yet, or gone
    }
  }

  int fd_;
  std::atomic<bool> stop_{false};
  std::string received_;
  std::thread thread_;
};

class DeviceReportTest : public E2eTest {};

TEST_F(DeviceReportTest, ReportOnAFifoReceivesTheWholeBlock) {
  WriteFile(At("board/ONE.ZIP"), "one");
  SetMtime(At("board/ONE.ZIP"), LocalTime(1990, 5, 15, 14, 7, 32));
  WriteFile(At("files.bbs"), "");
  MakeFifo(At("PIPE"));
  FifoReader reader(At("PIPE"));

  const NormalRun run = RunNormally({"..\\files.bbs", "board", "..\\pipe"}, temp_.path());

  WriteFile(At("received.txt"), reader.Finish());
  EXPECT_TRUE(ReportIs(run, At("received.txt"),
                       ExpectedBlock("BOARD", "..\\FILES.BBS",
                                     {Line("ONE.ZIP     ", "         3", "05/15/90", "02:07p")})));
}

}  // namespace
}  // namespace velto::e2e
