// A whole-board run on a real terminal: one banner, the board file's row, the progress row
// while an area is slow, Ctrl+S and Ctrl+C acting on the whole run, the closing messages; and
// without a terminal, nothing shown.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "e2e_support.h"
#include "report.h"
#include "terminal_fixture.h"
#include "tmux.h"

namespace velto::e2e {
namespace {

// libfaketime: the run's clocks on a timestamp file the test writes. Empty, it fakes nothing
// (an offset, even of none, puts the areas' timed waits out of step with the system's clock,
// and they never end); once the areas are done the test leaps the clock ahead, so that a
// pause ends when the run is woken rather than when its seconds have passed. What libfaketime
// says of the empty file goes to standard error, kept off the screen in a file.
// Its build for programs of several threads, whose reads of the file do not race.
constexpr const char* kFakeClock = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

// The board of three areas: DOORS, SLOW (whose listing is a fifo the test feeds) and GAMES,
// each a directory of files with its listing in LISTS.
class BoardTerminalTest : public TerminalTest {
 protected:
  void SetUp() override {
    if (access(kFakeClock, R_OK) != 0) GTEST_SKIP() << kFakeClock << " is not installed";
    WriteFile(Clock(), "");
    WriteFile(At("FILES/DOORS/A.ZIP"), "a");
    WriteFile(At("FILES/DOORS/B.ZIP"), "bb");
    WriteFile(At("FILES/SLOW/C.ZIP"), "ccc");
    WriteFile(At("FILES/GAMES/D.ZIP"), "dddd");
    WriteFile(At("LISTS/DOORS.BBS"), "A.ZIP          1\r\n");
    WriteFile(At("LISTS/GAMES.BBS"), "D.ZIP          4\r\n");
    MakeFifo(At("LISTS/SLOW.BBS"));
    WriteFile(At("BOARD.TXT"),
              "# tag   listing          directories\n"
              "DOORS   LISTS/DOORS.BBS  FILES/DOORS\n"
              "SLOW    LISTS/SLOW.BBS   FILES/SLOW\n"
              "GAMES   LISTS/GAMES.BBS  FILES/GAMES\n");
  }

  void TearDown() override {
    if (feeder_.joinable()) feeder_.join();
  }

  std::string Clock() const { return At("clock.faketime"); }
  // The clock file replaced whole, so that the run never reads half of it.
  void LeapClock(const std::string& offset) const {
    WriteFile(At("clock.tmp"), offset + "\n");
    ASSERT_EQ(rename(At("clock.tmp").c_str(), Clock().c_str()), 0);
  }

  // A session of the board run, one area at a time, on the test's clock.
  std::unique_ptr<TmuxSession> StartBoard(int columns = 80, int rows = 25) {
    PaneSetup setup{columns, rows, ""};
    setup.parent = std::string("env LD_PRELOAD=") + kFakeClock +
                   " FAKETIME_TIMESTAMP_FILE=" + Clock() +
                   " FAKETIME_NO_CACHE=1"
                   " ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1"
                   " sh -c 'exec \"$@\" 2>stderr.txt' sh";
    return StartSession({"--jobs", "1", "--areas", "BOARD.TXT", "NEW.TXT"}, setup);
  }

  // The closing messages, each pause ended by a leap of the clock and a resize's signal that
  // wakes the run; then the final clear and the run's end with 0.
  void ExpectClosingMessages(TmuxSession& session) {
    Screen seen;
    ASSERT_TRUE(session.WaitForText("Work Completed", &seen));
    EXPECT_EQ(Row(seen, 13), "Area 3 of 3 - GAMES                     Areas Done 3 - Files 4")
        << ShowScreen(seen);
    EXPECT_EQ(Row(seen, 15), std::string(31, ' ') + "Work Completed");
    const std::optional<int> pid = session.VeltoPid();
    ASSERT_TRUE(pid);
    LeapClock("+1d");
    ASSERT_EQ(kill(*pid, SIGWINCH), 0);
    ASSERT_TRUE(session.WaitForText(kFarewell, &seen));
    EXPECT_EQ(Row(seen, 18), kFarewell);
    EXPECT_TRUE(ScreenHas(seen, "Work Completed")) << ShowScreen(seen);
    LeapClock("+2d");
    ASSERT_EQ(kill(*pid, SIGWINCH), 0);
    ASSERT_TRUE(session.WaitForScreen([](const Screen& screen) { return screen == Screen(25); },
                                      "the final clear"));
    EXPECT_EQ(session.WaitForExit(), 0);
    ExpectSettingsPutBack(session);
    const std::vector<std::string> lines = ReportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "") << "the last line is whole";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Areas Checked                  - 3 of 3"),
              lines.end());
  }

  // The slow area's listing written by a thread of the test, which waits for the run to open
  // the fifo; once written, the fifo is closed and the area goes on.
  void FeedSlowListing() {
    feeder_ = std::thread([path = At("LISTS/SLOW.BBS")] {
      const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      const std::string listing = "NONE.ZIP       1\r\n";
      (void)!write(fd, listing.data(), listing.size());
      close(fd);
    });
  }

  // The run's screen while the slow area waits: the banner, the board file's and the
  // report's rows, the progress row on row 13.
  static Screen SlowAreaScreen() {
    Screen screen = OpeningScreen("", "", "");
    screen[7] = "Board Areas                     - BOARD.TXT";
    screen[8] = "Output File                     - NEW.TXT";
    screen[9] = "";
    screen[12] = "Area 2 of 3 - SLOW                      Areas Done 1 - Files 2";
    return screen;
  }

  // Waits for the slow area's screen, whole.
  static ::testing::AssertionResult WaitForSlowArea(TmuxSession& session, Screen* seen) {
    const Screen expected = SlowAreaScreen();
    return session.WaitForScreen([&](const Screen& screen) { return screen == expected; },
                                 "the slow area's progress row", seen);
  }

  // The report's blocks: each a header, its lines and a footer, nothing torn.
  std::vector<std::string> ReportLines() const {
    return SplitLines(ReadFile(FindIgnoringCase(temp_.path(), "NEW.TXT")));
  }

  std::thread feeder_;
};

// The run's screens from the slow area to the final clear: the progress row, in view on a
// small terminal too; then the closing messages.
TEST_F(BoardTerminalTest, ShowsTheBoardTheProgressAndTheClosingMessages) {
  auto session = StartBoard();
  ASSERT_TRUE(session);
  Screen seen;
  ASSERT_TRUE(WaitForSlowArea(*session, &seen));
  EXPECT_TRUE(ScreenIs(seen, SlowAreaScreen()));
  EXPECT_EQ(session->Cursor(), std::make_pair(13, 19)) << "behind the area's tag";

  // At 40x8 the window follows the cursor: the progress row at its bottom, from column 1.
  session->Resize(40, 8);
  ASSERT_TRUE(session->WaitForScreen(
      [](const Screen& screen) {
        return screen.size() == 8 && Row(screen, 8) == "Area 2 of 3 - SLOW" &&
               Row(screen, 4) == "Output File                     - NEW.TX";
      },
      "the progress row in view at 40x8", &seen));
  session->Resize(80, 25);
  ASSERT_TRUE(WaitForSlowArea(*session, &seen));

  FeedSlowListing();
  ExpectClosingMessages(*session);
}

// Ctrl+S holds the whole run, the slow area fed meanwhile included, until a key.
TEST_F(BoardTerminalTest, CtrlSHoldsTheWholeRunUntilAKey) {
  auto session = StartBoard();
  ASSERT_TRUE(session);
  Screen seen;
  ASSERT_TRUE(WaitForSlowArea(*session, &seen));

  session->SendKeys({"C-s"});
  ASSERT_TRUE(WaitForProcess(*session, 'S', SYS_ppoll));
  FeedSlowListing();
  EXPECT_FALSE(ScreenHas(session->Capture(), "Work Completed"));
  session->SendKeys({"x"});
  ExpectClosingMessages(*session);
  EXPECT_EQ(session->TypedForTheShell(), "") << "the key that ends the hold is discarded";
}

// Ctrl+C while an area waits breaks the whole run: "*Break*" behind the progress row, the key
// prompt below it; the block of the area done stays whole and no board block follows.
TEST_F(BoardTerminalTest, CtrlCBreaksTheWholeRun) {
  auto session = StartBoard();
  ASSERT_TRUE(session);
  Screen seen;
  ASSERT_TRUE(WaitForSlowArea(*session, &seen));

  session->SendKeys({"C-c"});
  ASSERT_TRUE(session->WaitForText(kKeyPrompt, &seen));
  Screen expected = SlowAreaScreen();
  expected[12] += "*Break*";
  expected[13] = kKeyPrompt;
  EXPECT_TRUE(ScreenIs(seen, expected));
  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 130);
  ExpectSettingsPutBack(*session);
  EXPECT_EQ(session->TypedForTheShell(), "");
  const std::vector<std::string> lines = ReportLines();
  ASSERT_GE(lines.size(), 8u);
  EXPECT_TRUE(lines[1].ends_with("FILES/DOORS")) << lines[1];
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("B.ZIP ");
  })) << "the area done has its line";
  EXPECT_EQ(lines[lines.size() - 2], " ") << "the block ends whole";
  EXPECT_EQ(lines.back(), "");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Board Areas"), std::string::npos) << "no board block";
    EXPECT_EQ(line.find("FILES/SLOW"), std::string::npos) << "no block of the broken area";
  }
}

// Without a terminal, as cron runs it, a board run that checks every area draws nothing and
// says nothing.
class DetachedBoardTest : public E2eTest {};

TEST_F(DetachedBoardTest, ACleanBoardRunWritesNothingButTheReport) {
  WriteFile(At("FILES/DOORS/A.ZIP"), "a");
  WriteFile(At("FILES/GAMES/D.ZIP"), "dddd");
  WriteFile(At("LISTS/DOORS.BBS"), "NONE.ZIP       1\r\n");
  WriteFile(At("LISTS/GAMES.BBS"), "NONE.ZIP       1\r\n");
  WriteFile(At("BOARD.TXT"),
            "DOORS   LISTS/DOORS.BBS  FILES/DOORS\n"
            "GAMES   LISTS/GAMES.BBS  FILES/GAMES\n");
  const RunResult result = RunVelto({"--areas", "BOARD.TXT", "NEW.TXT"}, temp_.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "") << Visible(result.out);
  EXPECT_EQ(result.err, "");
  const std::string report = ReadFile(FindIgnoringCase(temp_.path(), "NEW.TXT"));
  EXPECT_NE(report.find("Areas Checked                  - 2 of 2"), std::string::npos)
      << Visible(report);
}

}  // namespace
}  // namespace velto::e2e
