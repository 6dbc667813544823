// The console-control keys and the terminating signals on a real terminal, during a walk
// and a pause, and the terminal's settings after each.

#include <signal.h>

#include <thread>

#include "e2e_support.h"
#include "report.h"
#include "terminal_fixture.h"
#include "tmux.h"

namespace velto::e2e {
namespace {

TEST_F(TerminalTest, CtrlCDuringTheWalkBreaksAfterTheIndicator) {
  MakeSlowBoard();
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
  EXPECT_EQ(session->TypedForTheShell(), "");
  ExpectReportWithoutFooter();
}

// A signal that ends the run from outside, like a break but without the key prompt.
struct SignalCase {
  const char* name;
  int signal;
};

// Names the case in test output.
void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalTest : public TerminalTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, DuringTheWalkEndsWithoutKeyPromptOrFooter) {
  MakeSlowBoard();
  auto session = StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForWalk(*session));
  const std::optional<int> pid = session->VeltoPid();
  ASSERT_TRUE(pid);

  ASSERT_EQ(kill(*pid, GetParam().signal), 0);

  EXPECT_EQ(session->WaitForExit(), 128 + GetParam().signal);
  const Screen seen = session->Capture();
  EXPECT_FALSE(ScreenHas(seen, kKeyPrompt)) << ShowScreen(seen);
  EXPECT_FALSE(ScreenHas(seen, "Work Completed")) << ShowScreen(seen);
  ExpectSettingsPutBack(*session);
  ExpectReportWithoutFooter();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SignalCase{"Sigterm", SIGTERM},
                                           SignalCase{"Sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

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
  EXPECT_EQ(session->TypedForTheShell(), "") << "the key that ends the hold is discarded";
}

TEST_F(TerminalTest, CtrlPWithoutAPrinterStopsWithDeviceTimeout) {
  if (PathExists("/dev/lp0")) GTEST_SKIP() << "this machine has a printer at /dev/lp0";
  MakeSlowBoard();
  auto session = StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForWalk(*session));

  session->SendKeys({"C-p"});

  // The echo fails with the next character written, in one of the walk's statements.
  Screen seen;
  ASSERT_TRUE(session->WaitForText(kKeyPrompt, &seen));
  int failure_row = 0;
  for (int row = 1; row <= 25; ++row) {
    if (Row(seen, row).rfind("Device timeout", 0) == 0) failure_row = row;
  }
  ASSERT_GT(failure_row, 15) << ShowScreen(seen);
  const std::string failure = "\r\n" + Row(seen, failure_row) + "\r\n";
  EXPECT_TRUE(IsFailureReport(failure, "Device timeout", 10) ||
              IsFailureReport(failure, "Device timeout", 220) ||
              IsFailureReport(failure, "Device timeout", 250))
      << ShowScreen(seen);
  EXPECT_EQ(Row(seen, failure_row + 2), kKeyPrompt);
  session->SendKeys({"x"});
  EXPECT_EQ(session->WaitForExit(), 24);
  ExpectSettingsPutBack(*session);
  ExpectReportWithoutFooter();
}

}  // namespace
}  // namespace velto::e2e
