// velto on a real terminal of 80x25: the screens of a run, the failure report and the key
// prompt, the console-control keys and signals, and the terminal's settings afterwards.

#include <signal.h>

#include <regex>
#include <thread>

#include "e2e_support.h"
#include "normal_run.h"
#include "report.h"
#include "tmux.h"

namespace velto::e2e {
namespace {

const std::string kFarewell = "Thank You For Using VELTO";
const std::string kKeyPrompt = "Hit any key to return to system";
// Entries of the directory whose walk a key or a signal interrupts: some seconds of walk.
constexpr int kSlowDirectoryEntries = 5'000;

// The opening screen of a run with these three arguments: banner, argument lines.
Screen OpeningScreen(std::string_view scan, std::string_view listing, std::string_view report) {
  Screen screen(25);
  screen[0] = std::string(18, ' ') + "Trovant To RBBS Files Directory";
  screen[2] = std::string(28, ' ') + "Version 1.01 - 05/15/90";
  screen[3] = std::string(26, ' ') + "(c) 2026 The VELTO developers";
  screen[7] = "Checking DOS Directory          - " + std::string(scan);
  screen[8] = "To RBBS Files Directory Listing - " + std::string(listing);
  screen[9] = "Output File                     - " + std::string(report);
  return screen;
}

// Whether the screen is `expected`, row for row; the difference otherwise.
::testing::AssertionResult ScreenIs(const Screen& actual, const Screen& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected screen:\n"
                                       << ShowScreen(expected) << "actual screen:\n"
                                       << ShowScreen(actual);
}

class TerminalTest : public E2eTest {
 protected:
  // A small board: one file, a listing of two items (the field is blank when the walk
  // begins), the report beside the board.
  void MakeSmallBoard() {
    WriteFile(At("BOARD/ONE.ZIP"), "one");
    WriteFile(At("BOARD/FILES.BBS"), "FILES.BBS      1\r\nTWO.ZIP        1\r\n");
  }

  // A board whose walk lasts long enough to be stopped in the middle.
  void MakeBigBoard() {
    MakeSlowLinks(At("BIG"), At("CHAIN"), "F", kSlowDirectoryEntries);
    WriteFile(At("FILES.BBS"), "NONE.ZIP       1\r\nNEITHER.ZIP    1\r\n");
  }

  // The session's control files stay out of the scanned directories.
  std::unique_ptr<TmuxSession> StartSession(std::vector<std::string> args) {
    auto session = std::make_unique<TmuxSession>(At(".tmux"), std::move(args), temp_.path());
    const auto started = session->Start();
    EXPECT_TRUE(started);
    return started ? std::move(session) : nullptr;
  }

  // Waits until the walk shows "Working" at row 15, column 32.
  static ::testing::AssertionResult WaitForWalk(TmuxSession& session) {
    return session.WaitForScreen(
        [](const Screen& screen) { return Row(screen, 15) == std::string(31, ' ') + "Working"; },
        "\"Working\" at row 15");
  }

  // The terminal's settings are those it had before velto started.
  static void ExpectSettingsPutBack(const TmuxSession& session) {
    EXPECT_FALSE(session.SttyBefore().empty());
    EXPECT_EQ(session.SttyAfter(), session.SttyBefore()) << "stty -g before and after";
  }

  // A stopped walk's report: the header and complete entry lines of the first files in
  // order, and no footer.
  void ExpectReportWithoutFooter() {
    const std::string report = ReadFile(At("NEW.TXT"));
    const std::vector<std::string> lines = SplitLines(report);
    ASSERT_GE(lines.size(), 6u) << Visible(report.substr(0, 1000));
    std::string header;
    const std::time_t now = std::time(nullptr);
    ASSERT_TRUE(MaskStamps(report.substr(0, report.find("\r\n") + 2), now - 3600, now, header));
    EXPECT_EQ(header, std::string(kMaskedStamp) + "\r\n");
    EXPECT_EQ(lines[1], "DOS Directory                  - BIG");
    EXPECT_EQ(lines[2], "To RBBS File Directory Listing - ..\\FILES.BBS");
    EXPECT_EQ(lines[4], std::string(80, '-'));
    EXPECT_EQ(lines.back(), "") << "the last line is complete";
    const std::regex entry(R"(F(\d{6}) {16}0  \d\d/\d\d/\d\d  \d\d:\d\d[ap]  )");
    for (size_t i = 5; i + 1 < lines.size(); ++i) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(lines[i], match, entry)) << "line " << i + 1 << ": " << lines[i];
      ASSERT_EQ(std::stoul(match[1].str()), i - 5) << "entries in the walk's order";
    }
  }
};

TEST_F(TerminalTest, NormalRunShowsItsScreensAndEndsOnABlankScreen) {
  MakeSmallBoard();
  auto session = StartSession({"FILES.BBS", "BOARD", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  Screen expected = OpeningScreen("BOARD", "FILES.BBS", "..\\NEW.TXT");
  expected[14] = std::string(31, ' ') + "Work Completed";

  // During the 2-second pause: "Work Completed" covers the field, the cursor two rows below.
  Screen seen;
  ASSERT_TRUE(session->WaitForText("Work Completed", &seen));
  const auto cursor = session->Cursor();
  if (!ScreenHas(session->Capture(), kFarewell)) {
    EXPECT_TRUE(ScreenIs(seen, expected));
    EXPECT_EQ(cursor, std::make_pair(17, 1)) << "cursor during the first pause";
  }

  // During the 3-second pause: the farewell on row 18, the cursor below it.
  expected[17] = kFarewell;
  ASSERT_TRUE(session->WaitForText(kFarewell, &seen));
  const auto cursor_after_farewell = session->Cursor();
  EXPECT_TRUE(ScreenIs(seen, expected));
  if (ScreenHas(session->Capture(), kFarewell)) {
    EXPECT_EQ(cursor_after_farewell, std::make_pair(19, 1)) << "cursor during the second pause";
  }

  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_TRUE(ScreenIs(session->Capture(), Screen(25)));
  EXPECT_EQ(session->Cursor(), std::make_pair(1, 1));
  ExpectSettingsPutBack(*session);
  EXPECT_TRUE(PathExists(At("NEW.TXT")));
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
  EXPECT_TRUE(ScreenIs(session->Capture(), expected)) << "the screen stays as the stop left it";
  ExpectSettingsPutBack(*session);
  EXPECT_FALSE(PathExists(At("NEW.TXT")));
}

TEST_F(TerminalTest, CtrlCDuringTheWalkBreaksAfterTheIndicator) {
  MakeBigBoard();
  auto session = StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForWalk(*session));

  session->SendKeys({"C-c"});

  Screen seen;
  ASSERT_TRUE(session->WaitForText(kKeyPrompt, &seen));
  const std::string field = Row(seen, 15);
  EXPECT_TRUE(field == std::string(31, ' ') + "Working*Break*" ||
              field == std::string(38, ' ') + "*Break*")
      << ShowScreen(seen);
  EXPECT_EQ(Row(seen, 16), kKeyPrompt);
  EXPECT_FALSE(ScreenHas(seen, "Work Completed"));
  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 130);
  ExpectSettingsPutBack(*session);
  ExpectReportWithoutFooter();
}

TEST_F(TerminalTest, SigtermDuringTheWalkEndsWithoutKeyPromptOrFooter) {
  MakeBigBoard();
  auto session = StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForWalk(*session));
  const std::optional<int> pid = session->VeltoPid();
  ASSERT_TRUE(pid);

  ASSERT_EQ(kill(*pid, SIGTERM), 0);

  EXPECT_EQ(session->WaitForExit(), 128 + SIGTERM);
  const Screen seen = session->Capture();
  EXPECT_FALSE(ScreenHas(seen, kKeyPrompt)) << ShowScreen(seen);
  EXPECT_FALSE(ScreenHas(seen, "Work Completed")) << ShowScreen(seen);
  ExpectSettingsPutBack(*session);
  ExpectReportWithoutFooter();
}

TEST_F(TerminalTest, CtrlSHoldsTheRunUntilAKey) {
  MakeSmallBoard();
  auto session = StartSession({"FILES.BBS", "BOARD", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->WaitForText("Work Completed"));

  session->SendKeys({"C-s"});
  // Longer than both pauses: a run that is not held has ended and cleared its screen.
  std::this_thread::sleep_for(std::chrono::seconds(7));
  EXPECT_FALSE(session->Ended()) << "the run went on without a key";
  EXPECT_TRUE(ScreenHas(session->Capture(), "Work Completed"));

  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 0);
  EXPECT_TRUE(ScreenIs(session->Capture(), Screen(25)));
  ExpectSettingsPutBack(*session);
}

}  // namespace
}  // namespace velto::e2e
