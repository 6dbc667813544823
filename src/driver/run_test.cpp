#include "driver/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/screen_model.h"
#include "driver/screen_render.h"
#include "driver/vt100_test_terminal.h"
#include "platform/case_rule_testing.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

// A board on drive C: started from C:\HOME\SYSOP, checking C:\UPLOADS.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  // A fresh board, for tests that run many times.
  void Reset() {
    memory_ = std::make_unique<MemoryPlatform>();
    fs().AddDirectory("HOME\\SYSOP");
    fs().AddFile("UPLOADS\\FILES.BBS", kListing);
    fs().AddFile("UPLOADS\\FOO.ZIP", "12345678");
    fs().AddFile("UPLOADS\\BAR.ZIP", "hello",
                 {.date = 0x1465, .time = 0x70F0, .attribute = kAttrArchive, .size = {}});
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    // Redirected: the failure report lands in StandardOutput, no key prompt.
    console().facts.standard_output_is_console = false;
    console().facts.standard_input_is_console = false;
    memory_->clock.SetDate({1990, 5, 15});
    memory_->clock.SetTime({14, 7, 32, 0});
  }

  int Run(std::string_view tail = " files.bbs c:\\uploads new.txt") {
    Platform platform = memory_->platform();
    return RunVelto(platform, tail);
  }
  MemoryFileSystem& fs() { return memory_->file_system; }
  MemoryConsole& console() { return memory_->console; }
  std::string Report() { return fs().Contents("C:\\UPLOADS\\NEW.TXT").value_or("<none>"); }

  static constexpr std::string_view kListing = "FOO.ZIP      8  05-15-90  Listed file\r\n";
  std::unique_ptr<MemoryPlatform> memory_;
};

std::string Rule() {
  return std::string(80, '-') + "\r\n";
}

std::string Header() {
  return "05-15-1990    14:07:32\r\n"
         "DOS Directory                  - C:\\UPLOADS\r\n"
         "To RBBS File Directory Listing - FILES.BBS\r\n"
         "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing\r\n" +
         Rule();
}

std::string Footer() {
  return Rule() + "Report Completed - 05-15-1990    14:07:32\r\n \r\n";
}

TEST_F(RunTest, NormalRunAppendsOneBlockAndRestoresTheStart) {
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Report(), Header() +
                          "BAR.ZIP                5  03/05/90  02:07p  \r\n"
                          "FILES.BBS             39  01/01/80  00:00a  \r\n"
                          "NEW.TXT                0  01/01/80  00:00a  \r\n" +
                          Footer());
  EXPECT_EQ(fs().CurrentDirectory(), "HOME\\SYSOP");
  EXPECT_TRUE(fs().OpenHandles().empty());
  EXPECT_EQ(console().StandardOutput(), "");
  EXPECT_EQ(console().HookInstalls(), 1);
  EXPECT_FALSE(console().HookInPlace());
  // The two pauses, 36 and 54 ticks, are slept on the fake clock.
  EXPECT_GE(memory_->clock.Now(), 90ull * 65536 * 1000000000 / 1193182);
}

// A drive's letter and colon alone name that drive's current directory: the run checks it and
// gives the start back.
TEST_F(RunTest, ADriveAloneIsCheckedInItsCurrentDirectory) {
  fs().SetCurrentDirectoryForTest("C:\\UPLOADS");
  EXPECT_EQ(Run(" files.bbs c: new.txt"), 0) << console().StandardError();
  EXPECT_NE(Report().find("DOS Directory                  - C:\r\n"), std::string::npos)
      << Report();
  EXPECT_NE(Report().find("BAR.ZIP                5  03/05/90  02:07p  \r\n"), std::string::npos);
  EXPECT_EQ(fs().CurrentDirectory(), "UPLOADS");
}

// A name of several spellings is no guess: 75, no report, and standard error names them.
TEST_F(RunTest, LookAlikeListingStopsWith75AndNamesTheCandidates) {
  fs().AddFile("UPLOADS\\Files.Bbs", "BAR.ZIP\r\n");
  EXPECT_EQ(Run(" fILES.BBS c:\\uploads new.txt"), 75);
  EXPECT_NE(console().StandardOutput().find("Path/File access error in line 1 "),
            std::string::npos);
  EXPECT_EQ(console().StandardError(),
            "velto: fILES.BBS: refused: several names match ignoring case: FILES.BBS Files.Bbs\n");
  EXPECT_EQ(Report(), "<none>");
  // Typed as one of them, that one is read.
  Reset();
  fs().AddFile("UPLOADS\\Files.Bbs", "BAR.ZIP      5\r\n");
  EXPECT_EQ(Run(" Files.Bbs c:\\uploads new.txt"), 0);
  EXPECT_EQ(Report().find("BAR.ZIP"), std::string::npos);
  EXPECT_EQ(console().StandardError(), "");
}

// The screen and the report show a control character of a path, a C1 one included, as "?".
TEST_F(RunTest, ControlCharactersOfThePathsShowAsQuestionMarks) {
  const std::string c1 = "\xc2\x9b";  // U+009B in UTF-8
  fs().AddDirectory("UP" + c1 + "X");
  EXPECT_EQ(Run(" c:\\uploads\\files.bbs c:\\up" + c1 + "x c:\\uploads\\new.txt"), 0);
  EXPECT_NE(Report().find("DOS Directory                  - C:\\UP?X\r\n"), std::string::npos)
      << Report();
}

// By a system's table of capitals (Windows'), a listed ПРИВЕТ.ZIP and an upload привет.zip are
// one file, for the lookup and for --missing alike; by ASCII's rule they are two. Look-alikes
// by the table are each listed only by their own spelling and reported as spelled.
TEST_F(RunTest, NamesIgnoringCaseByTheSystemsRule) {
  const std::string privet_upper = "\u041F\u0420\u0418\u0412\u0415\u0422";  // ПРИВЕТ
  const std::string privet_lower = "\u043F\u0440\u0438\u0432\u0435\u0442";  // привет
  const auto board = [&](CaseRule rule) {
    Reset();
    fs().UseCaseRule(rule);
    fs().AddFile("UPLOADS\\FILES.BBS", "FOO.ZIP      8\r\nBAR.ZIP  5\r\nFILES.BBS\r\nNEW.TXT\r\n" +
                                           privet_upper + ".ZIP  2\r\n\u00E9t\u00E9.txt  3\r\n");
    fs().AddFile("UPLOADS\\" + privet_lower + ".zip", "ab");
    fs().AddFile("UPLOADS\\\u00C9T\u00C9.TXT", "abc");
  };
  const auto run_missing = [this] {
    Platform platform = memory_->platform();
    RunOptions options;
    options.missing = true;
    return RunVelto(platform, " files.bbs c:\\uploads new.txt", options);
  };
  const std::string gone =
      "The Following Files In The RBBS Directory Listing But Not In The Dos "
      "Directory\r\n" +
      Rule();
  board(SampleTableRule());
  EXPECT_EQ(run_missing(), 0);
  EXPECT_EQ(Report(), Header() + Rule() + gone + "Nothing Missing\r\n" + Footer());
  board(CaseRule{});
  EXPECT_EQ(run_missing(), 0);
  // Each name takes as many columns as it has characters: the sizes stand in one column.
  EXPECT_EQ(Report(), Header() + "\u00C9T\u00C9.TXT                3  01/01/80  00:00a  \r\n" +
                          privet_lower + ".ZIP             2  01/01/80  00:00a  \r\n" + Rule() +
                          gone + privet_upper + ".ZIP    line 5\r\n" +
                          "\u00E9t\u00E9.txt       line 6\r\n" + Footer());
  // Look-alikes by the table: the listed spelling is listed, the other reported as spelled.
  board(SampleTableRule());
  fs().AddFile("UPLOADS\\" + privet_upper + ".ZIP", "abcd");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Report(),
            Header() + privet_lower + ".zip             2  01/01/80  00:00a  \r\n" + Footer());
}

TEST_F(RunTest, DirectoryWithoutFilesGetsNothingDone) {
  fs().AddDirectory("EMPTY");
  EXPECT_EQ(Run(" C:\\UPLOADS\\FILES.BBS C:\\EMPTY C:\\UPLOADS\\NEW.TXT"), 0);
  const std::string report = Report();
  EXPECT_NE(report.find(Rule() + "Nothing Done\r\n" + Rule()), std::string::npos) << report;
}

// A stop: its number, label, and where the run was left.
struct StopCase {
  const char* name;
  std::string tail;
  int number;
  int label;
  const char* directory_after;
  bool report_exists;
};

const StopCase kStopCases[] = {
    {"two arguments", " FILES.BBS C:\\UPLOADS", 5, 1, "HOME\\SYSOP", false},
    {"missing directory", " FILES.BBS C:\\NOWHERE NEW.TXT", 76, 1, "HOME\\SYSOP", false},
    {"empty directory argument", " FILES.BBS  NEW.TXT", 76, 1, "HOME\\SYSOP", false},
    {"missing listing", " NONE.BBS C:\\UPLOADS NEW.TXT", 53, 1, "UPLOADS", false},
    {"listing name refused", " FI+ES.BBS C:\\UPLOADS NEW.TXT", 64, 1, "UPLOADS", false},
    {"relative listing on another drive", " D:FILES.BBS C:\\UPLOADS NEW.TXT", 68, 1, "UPLOADS",
     false},
    {"report in a missing directory", " FILES.BBS C:\\UPLOADS C:\\NONE\\NEW.TXT", 76, 210,
     "UPLOADS", false},
    {"empty report argument", " FILES.BBS C:\\UPLOADS ", 52, 210, "UPLOADS", false},
};

TEST_F(RunTest, StopsReportTheFailureWhereItArose) {
  for (const StopCase& c : kStopCases) {
    SCOPED_TRACE(c.name);
    Reset();
    EXPECT_EQ(Run(c.tail), c.number);
    const std::regex line("\r\n[A-Za-z/ -]+ in line " + std::to_string(c.label) +
                          " of module VELTO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    EXPECT_TRUE(std::regex_match(console().StandardOutput(), line)) << console().StandardOutput();
    EXPECT_EQ(fs().CurrentDirectory(), c.directory_after);
    EXPECT_EQ(fs().Contents("C:\\UPLOADS\\NEW.TXT").has_value(), c.report_exists);
    EXPECT_TRUE(fs().OpenHandles().empty());
    EXPECT_FALSE(console().HookInPlace());
    EXPECT_EQ(console().KeyWaits(), 0);
  }
}

// A board of 3,000 listed files and 20 new ones: only the entries whose report line is written
// have their status read (the 20, the listing and the report), none of the listed ones; with
// --missing, which compares every size, all of them.
TEST_F(RunTest, StatusIsReadOnlyForTheEntriesTheReportNeeds) {
  std::string listing;
  for (int n = 0; n < 3000; ++n) {
    const std::string name = "L" + std::to_string(n) + ".ZIP";
    listing += name + std::string(13 - name.size(), ' ') + "1  05-15-90  Listed\r\n";
  }
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "--missing" : "without options");
    Reset();
    fs().AddFile("UPLOADS\\FILES.BBS", listing);
    for (int n = 0; n < 3000; ++n) fs().AddFile("UPLOADS\\L" + std::to_string(n) + ".ZIP", "x");
    for (int n = 0; n < 20; ++n) fs().AddFile("UPLOADS\\N" + std::to_string(n) + ".ZIP", "x");
    Platform platform = memory_->platform();
    RunOptions options;
    options.missing = missing;
    ASSERT_EQ(RunVelto(platform, " files.bbs c:\\uploads new.txt", options), 0);
    // FOO.ZIP, BAR.ZIP and the 20 new files, FILES.BBS and NEW.TXT.
    EXPECT_EQ(fs().CallCount(FsCall::EntryStatus), missing ? 3024u : 24u);
    EXPECT_LE(fs().CallCount(FsCall::EntryStatus), missing ? 3024u : 150u);
  }
}

// Every run-time stop says on standard error what failed and why: the place that knew both,
// or for a device failure the file the run was working on.
TEST_F(RunTest, EveryStopSaysWhatFailedOnStandardError) {
  const struct {
    const char* tail;
    std::optional<PlantedFault> fault;
    const char* line;
  } cases[] = {
      {" NONE.BBS c:\\uploads new.txt", std::nullopt, "velto: NONE.BBS: listing not found\n"},
      {" files.bbs c:\\nowhere new.txt", std::nullopt,
       "velto: c:\\nowhere: checked directory: no such directory\n"},
      {" files.bbs c:\\uploads new.txt",
       PlantedFault{FsCall::Read, 1, FaultRepeat::Once,
                    CriticalFault{CriticalError::OtherFailure, DeviceKind::Disk}},
       "velto: files.bbs: input/output error\n"},
      {" files.bbs c:\\uploads new.txt",
       PlantedFault{FsCall::Write, 1, FaultRepeat::Once,
                    CriticalFault{CriticalError::NotReady, DeviceKind::Disk}},
       "velto: new.txt: drive not ready (no medium)\n"},
      {" files.bbs c:\\uploads new.txt",
       PlantedFault{FsCall::ListDirectory, 1, FaultRepeat::Once, DosError::AccessDenied},
       "velto: c:\\uploads: checked directory cannot be read: access denied\n"},
      {" files.bbs c:\\uploads new.txt",
       PlantedFault{FsCall::Lock, 1, FaultRepeat::Once, DosError::LockViolation},
       "velto: new.txt: report: locked by another process\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Reset();
    if (c.fault) fs().Plant(*c.fault);
    EXPECT_NE(Run(c.tail), 0);
    EXPECT_EQ(console().StandardError(), c.line);
  }
  // On the terminal that shows the failure report the line comes after the key that ends the
  // prompt, below the screen's last word.
  Reset();
  console().facts.standard_output_is_console = true;
  console().QueueKey(KeyWait::Key);
  EXPECT_EQ(Run(" NONE.BBS c:\\uploads new.txt"), 53);
  EXPECT_EQ(console().StandardError(), "velto: NONE.BBS: listing not found\n");
}

TEST_F(RunTest, ListingOfAMillionAndOneItemsStopsInLine200WithoutReport) {
  std::string listing;
  for (int i = 0; i < 1'000'001; ++i) listing += "X\r\n";
  fs().AddFile("UPLOADS\\FILES.BBS", listing);
  EXPECT_EQ(Run(), 9);
  EXPECT_NE(console().StandardOutput().find("Subscript out of range in line 200 "),
            std::string::npos);
  EXPECT_FALSE(fs().Contents("C:\\UPLOADS\\NEW.TXT").has_value());
  EXPECT_TRUE(fs().OpenHandles().empty());
}

// The write that did not fit is cut back to the report's size at the open: no torn line.
TEST_F(RunTest, DiskFullAmongEntryLinesKeepsTheWholeLinesAccepted) {
  fs().SetDiskCapacity(Header().size() + 10);
  for (int i = 0; i < 20; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
  EXPECT_EQ(Run(), 61);
  EXPECT_NE(console().StandardOutput().find("Disk full in line 220 "), std::string::npos)
      << console().StandardOutput();
  EXPECT_EQ(Report(), "");
  EXPECT_TRUE(fs().OpenHandles().empty());
}

TEST_F(RunTest, KeyPromptOnlyWhenBothHandlesAreTheConsole) {
  console().facts.standard_output_is_console = true;
  console().facts.standard_input_is_console = true;
  console().QueueKey(KeyWait::Key);
  EXPECT_EQ(Run(" NONE.BBS C:\\UPLOADS NEW.TXT"), 53);
  EXPECT_EQ(console().KeyWaits(), 1);
  EXPECT_EQ(console().StandardOutput(), "");  // drawn on the screen instead
}

TEST_F(RunTest, BreakStopsBeforeTheNextStatementAndKeepsTheEntryLines) {
  for (int i = 0; i < 30; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
  console().OnRequestsCheck(60, [this] { console().Note(Request::Break); });
  EXPECT_EQ(Run(), 130);
  // No key prompt without the console: the break's own line end closes its line.
  EXPECT_EQ(console().StandardOutput(), "*Break*\r\n");
  const std::string report = Report();
  EXPECT_EQ(report.substr(0, Header().size()), Header());
  EXPECT_EQ(report.find("Report Completed"), std::string::npos);
  EXPECT_NE(report.find("F1.DAT"), std::string::npos);
  EXPECT_EQ(fs().CurrentDirectory(), "UPLOADS");
  EXPECT_TRUE(fs().OpenHandles().empty());
}

// The screen of a run on the console that read `items` listing items (their indicators) and
// was then written `stop_text`.
ScreenModel ScreenAfterItems(int items, std::string_view stop_text) {
  ScreenModel screen;
  ShowOpeningScreen(screen, "C:\\UPLOADS", "L.BBS", "NEW.TXT");
  bool flag = false;
  for (int item = 0; item < items; ++item) ShowReadingIndicator(screen, flag);
  screen.WriteTeletype(stop_text);
  return screen;
}

// Whether the 80x25 terminal shows the model exactly, cursor included.
bool Shows(const Vt100TestTerminal& terminal, const ScreenModel& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (terminal.At(row, column) != Cp437Glyph(screen.At(row, column))) return false;
    }
  }
  return terminal.Faults().empty() && terminal.CursorRow() == screen.CursorRow() &&
         terminal.CursorColumn() == std::min(screen.CursorColumn(), kScreenColumns);
}

// A break at any statement while the listing is read: the terminal shows the indicator as the
// last item left it and "*Break*" behind it, though no refresh fell due (the clock stands),
// and the key prompt below. Break point by break point the screen goes through every item's
// state in turn: no field, then "Reading Data" and its blanks by turns.
TEST_F(RunTest, ABreakWhileTheListingIsReadShowsTheLastItemsIndicator) {
  constexpr int kItems = 4;
  const std::string listing = "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\nD.ZIP\r\n";
  const std::string stop_text = "*Break*\r\nHit any key to return to system\r\n";
  std::vector<int> states;  // the items read as the screen tells them, each change once
  for (std::uint64_t check = 1; check < 100; ++check) {
    SCOPED_TRACE(check);
    Reset();
    console().facts.standard_output_is_console = true;
    console().facts.standard_input_is_console = true;
    fs().AddFile("UPLOADS\\L.BBS", listing);
    console().QueueKey(KeyWait::Key);
    console().OnRequestsCheck(check, [this] { console().Note(Request::Break); });
    ASSERT_EQ(Run(" l.bbs c:\\uploads new.txt"), 130);
    if (console().Terminal().empty()) continue;  // before the opening screen
    Vt100TestTerminal terminal(80, 25);
    terminal.Feed(console().Terminal());
    // Items 1 and 3 leave the same screen, as do 2 and 4: the first that matches names it.
    int items = 0;
    while (items <= 2 && !Shows(terminal, ScreenAfterItems(items, stop_text))) ++items;
    if (items > 2) break;  // the walk's indicator stands there now
    if (states.empty() || states.back() != items) states.push_back(items);
  }
  EXPECT_EQ(states, std::vector<int>({0, 1, 2, 1, 2}))
      << "the screens of 0 to " << kItems << " items, in turn";
}

// A failure right after the listing (the report cannot be opened): its report stands below
// the indicator as the last item left it.
TEST_F(RunTest, AFailureAfterTheListingShowsTheLastItemsIndicatorAboveIt) {
  for (int items = 1; items <= 3; ++items) {
    SCOPED_TRACE(items);
    Reset();
    console().facts.standard_output_is_console = true;
    console().facts.standard_input_is_console = true;
    std::string listing;
    for (int item = 0; item < items; ++item) listing += "F" + std::to_string(item) + ".ZIP\r\n";
    fs().AddFile("UPLOADS\\L.BBS", listing);
    fs().Plant({.call = FsCall::OpenReport, .repeat = FaultRepeat::FromThenOn});
    console().QueueKey(KeyWait::Key);
    EXPECT_NE(Run(" l.bbs c:\\uploads new.txt"), 0);
    Vt100TestTerminal terminal(80, 25);
    terminal.Feed(console().Terminal());
    const ScreenModel expected = ScreenAfterItems(items, "");
    for (int row = 1; row <= 15; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(terminal.At(row, column), Cp437Glyph(expected.At(row, column)))
            << "row " << row << " column " << column;
      }
    }
    EXPECT_EQ(terminal.At(16, 1), U'P') << "the failure report, on the row below the field";
  }
}

TEST_F(RunTest, TerminationSignalEndsLikeABreakWithoutPrompt) {
  console().facts.standard_output_is_console = true;
  console().facts.standard_input_is_console = true;
  console().OnRequestsCheck(20, [this] { console().NoteTermination(15); });
  EXPECT_EQ(Run(), 128 + 15);
  EXPECT_EQ(console().KeyWaits(), 0);
  EXPECT_FALSE(console().HookInPlace());
}

// No key prompt follows a signal's "*Break*": its own line end keeps a shell prompt or a mail
// off its line. A signal is no failure: nothing on standard error.
TEST_F(RunTest, SignalsBreakEndsItsLine) {
  console().OnRequestsCheck(20, [this] { console().NoteTermination(1); });
  EXPECT_EQ(Run(), 128 + 1);
  EXPECT_EQ(console().StandardOutput(), "*Break*\r\n");
  EXPECT_EQ(console().StandardError(), "");
}

TEST_F(RunTest, MemoryRunningOutIsARunTimeErrorThatClosesTheReport) {
  for (int i = 0; i < 30; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
  console().OnRequestsCheck(60, [] { throw std::bad_alloc(); });
  EXPECT_EQ(Run(), 7);
  EXPECT_NE(console().StandardOutput().find("Out of memory in line "), std::string::npos);
  EXPECT_EQ(Report().substr(0, Header().size()), Header());
  EXPECT_TRUE(fs().OpenHandles().empty());
  EXPECT_FALSE(console().HookInPlace());
}

// A fault of the program itself, not of the system: one line on standard error, the report
// closed with the lines it had, the terminal put back, and an exit code that is no success.
TEST_F(RunTest, UnexpectedExceptionEndsTheRunWithALineOnStandardError) {
  for (int i = 0; i < 30; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
  console().OnRequestsCheck(60, [] { throw std::out_of_range("slot 3001"); });
  EXPECT_EQ(Run(), 255);
  EXPECT_EQ(console().StandardError(), "velto: internal error: slot 3001\n");
  EXPECT_EQ(console().StandardOutput(), "");
  const std::string report = Report();
  EXPECT_EQ(report.substr(0, Header().size()), Header());
  EXPECT_NE(report.find("F1.DAT"), std::string::npos);
  EXPECT_EQ(report.find("Report Completed"), std::string::npos);
  EXPECT_TRUE(fs().OpenHandles().empty());
  EXPECT_FALSE(console().HookInPlace());
}

TEST_F(RunTest, PauseHoldsUntilAKeyAndBreakWhilePausedGoesOn) {
  console().OnRequestsCheck(3, [this] { console().Note(Request::Pause); });
  console().QueueKey(KeyWait::BreakKey);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(console().KeyWaits(), 1);
}

// Keys typed during the walk: Ctrl+S holds the run (other keys are dropped), and a stop of job
// control in the middle of the walk loses and repeats nothing.
TEST_F(RunTest, TypedKeysAndAStopDuringTheWalkLeaveTheReportWhole) {
  for (int i = 0; i < 30; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
  console().OnRequestsCheck(60, [this] {
    console().Type("q\x13");
    console().Note(Request::Suspend);
  });
  console().QueueKey(KeyWait::Key);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(console().Suspends(), 1);
  EXPECT_EQ(console().KeyWaits(), 1) << "held once";
  const std::string whole = Report();
  Reset();
  for (int i = 0; i < 30; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(whole, Report());
}

TEST_F(RunTest, WithoutATerminalThereIsNoPause) {
  console().facts.has_terminal = false;
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(memory_->clock.Sleeps().empty());
  EXPECT_NE(Report().find("Report Completed"), std::string::npos);
}

// Fails the 1st, 2nd, 3rd ... call of each kind in turn, until the run makes no more such
// calls: every run ends with its error's number or normally, closes every file, and never
// changes a byte of the report before its write position.
TEST_F(RunTest, EveryInjectedFaultEndsCleanly) {
  const std::string old_report = "OLD BLOCK\r\n";
  const CriticalFault not_ready{CriticalError::NotReady, DeviceKind::Disk};
  for (FsCall kind : kEveryFsCall) {
    for (std::uint32_t nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " call " << nth);
      Reset();
      fs().AddFile("UPLOADS\\NEW.TXT", old_report);
      fs().FailCall(kind, nth, not_ready);
      const int code = Run();
      if (fs().FaultsFired() == 0) {
        EXPECT_EQ(code, 0);
        break;
      }
      EXPECT_EQ(code, 71);
      EXPECT_TRUE(fs().OpenHandles().empty());
      EXPECT_EQ(Report().substr(0, old_report.size()), old_report);
    }
  }
}

}  // namespace
}  // namespace velto
