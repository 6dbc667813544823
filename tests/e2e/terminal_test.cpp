// velto on a real terminal of 80x25: the screens of a normal run, and the failure report
// with its key prompt.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "e2e_support.h"
#include "report.h"
#include "terminal_fixture.h"
#include "tmux.h"

namespace velto::e2e {
namespace {

// Long paths in the placements the screen model tables (the short ones every other terminal
// test shows): a scan path of 46 characters ends in column 80, a listing path of 47 begins on
// the row after its label, and a scan path of 81 goes on into a second row. The command line
// holds at most 126 characters: the last takes a run of its own.
const std::string kScanPath = "BOARD-" + std::string(40, 'X');
const std::string kListingName = "FILES-" + std::string(34, 'L') + ".BBS";
// 81 characters, rows 9 and 10; no longer, so that with the test directory's path the
// listing's full path stays within 129 characters.
const std::string kLongerThanARow = "BOARD-" + std::string(75, 'X');

class NormalScreenTest : public TerminalTest {};

// Also the one test that waits out and measures the two real pauses, from the screen that
// shows each message to the next.
TEST_F(NormalScreenTest, ShowsItsScreensPausesAndEndsOnABlankScreen) {
  using Clock = std::chrono::steady_clock;
  const std::string& scan = kScanPath;
  const std::string listing = "..\\" + kListingName;
  const std::string report = "..\\NEW.TXT";
  ASSERT_EQ(scan.size(), 46u);
  ASSERT_EQ(listing.size(), 47u);
  MakeSmallBoard(scan);
  WriteFile(At(kListingName), ReadFile(At(scan + "/FILES.BBS")));
  auto session = StartSession({listing, scan, report});
  ASSERT_TRUE(session);
  Screen expected = OpeningScreen(scan, listing, report);
  expected[14] = std::string(31, ' ') + "Work Completed";

  // During the 2-second pause: "Work Completed" covers the field, the cursor two rows below.
  Screen seen;
  ASSERT_TRUE(session->WaitForText("Work Completed", &seen));
  const Clock::time_point completed = Clock::now();
  const auto cursor = session->Cursor();
  if (!ScreenHas(session->Capture(), kFarewell)) {
    EXPECT_TRUE(ScreenIs(seen, expected));
    EXPECT_EQ(cursor, std::make_pair(17, 1)) << "cursor during the first pause";
  }
  // Keys typed during the run are the run's: read and dropped.
  session->SendKeys({"a", "b", "c"});

  // During the 3-second pause: the farewell on row 18, the cursor below it.
  expected[17] = kFarewell;
  ASSERT_TRUE(session->WaitForText(kFarewell, &seen));
  const Clock::time_point farewell = Clock::now();
  const auto cursor_after_farewell = session->Cursor();
  EXPECT_TRUE(ScreenIs(seen, expected));
  if (ScreenHas(session->Capture(), kFarewell)) {
    EXPECT_EQ(cursor_after_farewell, std::make_pair(19, 1)) << "cursor during the second pause";
  }
  ASSERT_TRUE(session->WaitForScreen([](const Screen& screen) { return screen == Screen(25); },
                                     "the final clear"));
  const Clock::time_point cleared = Clock::now();

  // 36 and 54 ticks, 1.98 s and 2.97 s; each screen is seen up to a capture late, which on a
  // busy machine takes a few tenths of a second.
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  EXPECT_GT(seconds(farewell - completed), 1.5);
  EXPECT_LT(seconds(farewell - completed), 2.5);
  EXPECT_GT(seconds(cleared - farewell), 2.5);
  EXPECT_LT(seconds(cleared - farewell), 3.5);

  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_EQ(session->Cursor(), std::make_pair(1, 1));
  ExpectSettingsPutBack(*session);
  EXPECT_EQ(session->TypedForTheShell(), "");
  EXPECT_FALSE(FindIgnoringCase(temp_.path(), "NEW.TXT").empty());
}

// libfaketime, which runs a program's clocks and sleeps faster: the closing pauses of a run
// that the test must see to its end then take a twentieth of their time.
constexpr const char* kFastClock = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// "--lines -" on a terminal: the lines come after the final clear, so that they stay in view
// once the run has ended. The closing pauses before them pass on a clock twenty times fast.
TEST_F(TerminalTest, LinesOnTheTerminalStayInViewAfterTheFinalClear) {
  if (access(kFastClock, R_OK) != 0) GTEST_SKIP() << kFastClock << " is not installed";
  WriteFile(At("BOARD/NOTES.TXT"), "notes");
  WriteFile(At("BOARD/FILES.BBS"), "FILES.BBS      1\r\n");
  PaneSetup fast;
  fast.parent =
      std::string("env LD_PRELOAD=") + kFastClock +
      " FAKETIME='+0 x20' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1";
  auto session = StartSession({"--lines", "-", "FILES.BBS", "BOARD", "..\\NEW.TXT"}, fast);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->WaitForExit(), 0);
  const Screen screen = session->Capture();
  EXPECT_TRUE(Row(screen, 1).starts_with("NOTES.TXT            5  ")) << Row(screen, 1);
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(Row(screen, row), "") << "row " << row;
  EXPECT_EQ(session->Cursor(), std::make_pair(2, 1));
  ExpectSettingsPutBack(*session);
}

// A lines file that is a fifo gets its lines before the closing pauses: a break in them loses
// none. The clock runs a thousand times slow until the break is typed, then leaps a day ahead,
// so that the first pause ends at the break, and no real pause is waited out.
TEST_F(TerminalTest, ABreakInTheClosingPausesLosesNoLineOfAFifo) {
  if (access(kFastClock, R_OK) != 0) GTEST_SKIP() << kFastClock << " is not installed";
  WriteFile(At("BOARD/NOTES.TXT"), "notes");
  WriteFile(At("BOARD/FILES.BBS"), "FILES.BBS      1\r\n");
  MakeFifo(At("lines.fifo"));
  const int reader = open(At("lines.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string clock = At("clock.faketime");
  WriteFile(clock, "+0 x0.001\n");
  PaneSetup slow;
  slow.parent = std::string("env LD_PRELOAD=") + kFastClock + " FAKETIME_TIMESTAMP_FILE=" + clock +
                " FAKETIME_NO_CACHE=1"
                " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1";
  auto session =
      StartSession({"--lines", At("lines.fifo"), "FILES.BBS", "BOARD", "..\\NEW.TXT"}, slow);
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitForText("Work Completed"));
  WriteFile(clock, "+1d x1\n");
  session->SendKeys({"C-c"});
  Screen seen;
  ASSERT_TRUE(session->WaitForText(kKeyPrompt, &seen));
  EXPECT_FALSE(ScreenHas(seen, kFarewell)) << ShowScreen(seen);
  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 130);
  std::string lines;
  char buffer[4096];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) lines.append(buffer, got);
  close(reader);
  EXPECT_TRUE(lines.starts_with("NOTES.TXT            5  ")) << lines;
  ExpectSettingsPutBack(*session);
}

// The walk's screen of a scan path longer than a row; a signal then ends the run, which
// makes no pause.
TEST_F(NormalScreenTest, AScanPathLongerThanARowGoesOnIntoTheRowAfter) {
  MakeSlowBoard(kLongerThanARow);
  auto session = StartSession({"..\\FILES.BBS", kLongerThanARow, "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  Screen expected = OpeningScreen(kLongerThanARow, "..\\FILES.BBS", "..\\NEW.TXT");
  expected[14] = std::string(31, ' ') + "Working";
  // The indicator blinks: the screen with "Working" shown is waited for whole.
  Screen seen;
  EXPECT_TRUE(session->WaitForScreen([&](const Screen& screen) { return screen == expected; },
                                     "the walk's screen", &seen));
  EXPECT_TRUE(ScreenIs(seen, expected));

  const std::optional<int> pid = session->VeltoPid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(kill(*pid, SIGTERM), 0);
  EXPECT_EQ(session->WaitForExit(), 128 + SIGTERM);
  ExpectSettingsPutBack(*session);
  EXPECT_FALSE(FindIgnoringCase(temp_.path(), "NEW.TXT").empty());
}

TEST_F(TerminalTest, MissingListingReportsBelowTheArgumentsAndWaitsForAKey) {
  MakeSmallBoard();
  auto session = StartSession({"NOLIST.BBS", "BOARD", "..\\NEW.TXT"});
  ASSERT_TRUE(session);

  Screen seen;
  ASSERT_TRUE(session->WaitForText(kKeyPrompt, &seen));
  Screen expected = OpeningScreen("BOARD", "NOLIST.BBS", "..\\NEW.TXT");
  const std::string failure = Row(seen, 12);
  EXPECT_TRUE(IsFailureReport("\r\n" + failure + "\r\n", "File not found", 1)) << ShowScreen(seen);
  expected[11] = failure;
  expected[13] = kKeyPrompt;
  EXPECT_TRUE(ScreenIs(seen, expected));
  EXPECT_FALSE(session->Ended()) << "the run ends only with a key";

  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 53);
  // The screen stays as the stop left it; standard error's line stands below the prompt. The
  // terminal may take the last bytes after the process has ended: wait for them.
  expected[14] = "velto: NOLIST.BBS: listing not found";
  EXPECT_TRUE(session->WaitForScreen([&](const Screen& screen) { return screen == expected; },
                                     "the screen the stop left", &seen));
  EXPECT_TRUE(ScreenIs(seen, expected)) << "the screen stays as the stop left it";
  ExpectSettingsPutBack(*session);
  EXPECT_EQ(session->TypedForTheShell(), "") << "the key that ends the wait is taken";
  EXPECT_TRUE(FindIgnoringCase(temp_.path(), "NEW.TXT").empty());
}

// At 40x10 the screen is a window onto the 80x25 picture that follows the cursor: the report
// and the key prompt are in view. A resize draws the picture anew at the new size.
TEST_F(TerminalTest, OnASmallTerminalTheReportAndPromptAreInViewAndAResizeRedraws) {
  MakeSmallBoard();
  auto session = StartSession({"NOLIST.BBS", "BOARD", "..\\NEW.TXT"}, PaneSetup{40, 10, ""});
  ASSERT_TRUE(session);

  // Rows 5 to 14 of the picture; of the report's row its first 40 columns.
  Screen seen;
  ASSERT_TRUE(session->WaitForScreen(
      [](const Screen& screen) {
        return screen.size() == 10 && Row(screen, 10) == kKeyPrompt &&
               Row(screen, 8) == "File not found in line 1 of module VELTO" &&
               Row(screen, 4) == "Checking DOS Directory          - BOARD";
      },
      "the report and the key prompt in view at 40x10", &seen));
  ASSERT_EQ(seen.size(), 10u) << ShowScreen(seen);
  EXPECT_EQ(Row(seen, 8), "File not found in line 1 of module VELTO") << ShowScreen(seen);
  EXPECT_EQ(Row(seen, 10), kKeyPrompt) << ShowScreen(seen);
  EXPECT_EQ(Row(seen, 4), "Checking DOS Directory          - BOARD");

  session->Resize(80, 25);
  // The picture at 80x25, with the failure report as the screen shows it on row 12.
  const auto picture = [](const Screen& screen) {
    Screen whole = OpeningScreen("BOARD", "NOLIST.BBS", "..\\NEW.TXT");
    whole[11] = Row(screen, 12);
    whole[13] = kKeyPrompt;
    return whole;
  };
  // The redraw is seen whole, never half done.
  ASSERT_TRUE(session->WaitForScreen(
      [&](const Screen& screen) {
        return screen == picture(screen) &&
               IsFailureReport("\r\n" + Row(screen, 12) + "\r\n", "File not found", 1);
      },
      "the whole picture redrawn at 80x25", &seen));
  const Screen expected = picture(seen);
  EXPECT_TRUE(IsFailureReport("\r\n" + expected[11] + "\r\n", "File not found", 1));
  EXPECT_TRUE(ScreenIs(seen, expected));

  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 53);
  ExpectSettingsPutBack(*session);
}

TEST_F(TerminalTest, BadCommandLineReportsBelowWhatTheScreenHeld) {
  MakeSmallBoard();
  auto session = StartSession({"FILES.BBS", "BOARD"});
  ASSERT_TRUE(session);

  // Nothing has cleared the pane, which was blank with the cursor at its top: the line on
  // standard error that says why, then the failure report after an empty line.
  Screen seen;
  ASSERT_TRUE(session->WaitForText(kKeyPrompt, &seen));
  Screen expected(25);
  expected[0] = "velto: expected LISTING DIRECTORY REPORT, got 2 arguments; see velto --help";
  expected[2] = Row(seen, 3);
  expected[4] = kKeyPrompt;
  EXPECT_TRUE(IsFailureReport("\r\n" + expected[2] + "\r\n", "Illegal function call", 1));
  EXPECT_TRUE(ScreenIs(seen, expected));

  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 5);
  ExpectSettingsPutBack(*session);
}

}  // namespace
}  // namespace velto::e2e
