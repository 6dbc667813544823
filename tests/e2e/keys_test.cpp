// The console-control keys, the terminating signals and job control on a real terminal,
// during a walk and a pause, under parent programs and in an interactive shell, and the
// terminal's settings after each.

#include <signal.h>
#include <sys/syscall.h>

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
                                           SignalCase{"Sighup", SIGHUP},
                                           SignalCase{"Sigquit", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Held in the middle of the walk, the run waits for a key, not for the clock; the key goes on
// with the walk and is dropped. A signal then ends the run before its pauses.
TEST_F(TerminalTest, CtrlSHoldsTheRunUntilAKey) {
  MakeSlowBoard();
  auto session = StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"});
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForWalk(*session));

  session->SendKeys({"C-s"});
  ASSERT_TRUE(WaitForProcess(*session, 'S', SYS_ppoll));
  const std::string report = FindIgnoringCase(temp_.path(), "NEW.TXT");
  const off_t held_at = FileSize(report);
  EXPECT_FALSE(ScreenHas(session->Capture(), "Work Completed"));

  session->SendKeys({"x"});
  ASSERT_TRUE(WaitForReportPast(report, held_at)) << "the walk goes on after the key";
  const std::optional<int> pid = session->VeltoPid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(kill(*pid, SIGTERM), 0);
  EXPECT_EQ(session->WaitForExit(), 128 + SIGTERM);
  ExpectSettingsPutBack(*session);
  EXPECT_EQ(session->TypedForTheShell(), "") << "the key that ends the hold is discarded";
  ExpectReportWithoutFooter();
}

TEST_F(TerminalTest, CtrlPWithoutAPrinterStopsWithDeviceTimeout) {
  if (PathExists("/dev/lp0")) GTEST_SKIP() << "this machine has a printer at /dev/lp0";
  MakeSlowBoard();
  // Standard error to a file, as a log would take it.
  auto session = StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"},
                              PaneSetup{80, 25, "sh -c 'exec \"$@\" 2>stderr.txt' sh"});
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
  // The device and the cause, and how the echo came to be on.
  EXPECT_EQ(ReadFile(At(".tmux/stderr.txt")),
            "velto: printer /dev/lp0: cannot be opened or is not ready (the printer echo was "
            "turned on with Ctrl+P)\n");
}

// A parent program that runs velto and goes on after it: the keys of the run must reach
// velto alone.
struct ParentCase {
  const char* name;
  const char* file;  // written into the control directory
  const char* program;
  const char* run;  // the parent's words before velto's command
};

void PrintTo(const ParentCase& c, std::ostream* out) {
  *out << c.name;
}

const ParentCase kParents[] = {
    {"PythonSubprocessRun", "parent.py",
     "import subprocess, sys\n"
     "code = subprocess.run(sys.argv[1:]).returncode\n"
     "open('went-on', 'w').write(str(code))\n"
     "sys.exit(code)\n",
     "python3 parent.py"},
    {"BashScript", "parent.sh",
     "\"$@\"\n"
     "code=$?\n"
     "printf %s \"$code\" > went-on\n"
     "exit \"$code\"\n",
     "bash parent.sh"},
};

class ParentTest : public TerminalTest, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ParentTest, SurvivesCtrlSAndCtrlPAndGoesOn) {
  if (PathExists("/dev/lp0")) GTEST_SKIP() << "this machine has a printer at /dev/lp0";
  MakeSlowBoard();
  WriteFile(At(std::string(".tmux/") + GetParam().file), GetParam().program);
  auto session =
      StartSession({"..\\FILES.BBS", "BIG", "..\\NEW.TXT"}, PaneSetup{80, 25, GetParam().run});
  ASSERT_TRUE(session);
  ASSERT_TRUE(WaitForWalk(*session));

  session->SendKeys({"C-s"});
  ASSERT_TRUE(WaitForProcess(*session, 'S', SYS_ppoll)) << "held by Ctrl+S";
  // The key that ends the hold is dropped alone: a Ctrl+P typed right after it still acts,
  // and the echo fails without a printer.
  session->SendKeys({"x", "C-p"});
  ASSERT_TRUE(session->WaitForText(kKeyPrompt));
  EXPECT_TRUE(ScreenHas(session->Capture(), "Device timeout in line"));
  session->SendKeys({"x"});

  EXPECT_EQ(session->WaitForExit(), 24) << "the parent's exit code: velto's";
  EXPECT_EQ(ReadFile(session->Control("went-on")), "24") << "the parent went on after velto";
  ExpectSettingsPutBack(*session);
  ExpectReportWithoutFooter();
}

INSTANTIATE_TEST_SUITE_P(Parents, ParentTest, ::testing::ValuesIn(kParents),
                         [](const auto& info) { return std::string(info.param.name); });

// Waits until a file the shell writes (and then renames into place) is there.
::testing::AssertionResult WaitForFile(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + kScreenDeadline;
  while (!PathExists(path)) {
    if (std::chrono::steady_clock::now() > end) return ::testing::AssertionFailure() << path;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ::testing::AssertionSuccess();
}

TEST_F(TerminalTest, CtrlZSuspendsTheRunAndFgResumesIt) {
  MakeSlowBoard();
  auto session = std::make_unique<TmuxSession>(
      At(".tmux"), std::vector<std::string>{"..\\FILES.BBS", "BIG", "..\\NEW.TXT"}, temp_.path());
  ASSERT_TRUE(session->StartInteractiveShell());
  session->TypeLine("stty -g > stty.tmp; mv stty.tmp stty.before");
  ASSERT_TRUE(WaitForFile(session->Control("stty.before")));
  session->TypeLine(session->VeltoCommand());
  ASSERT_TRUE(WaitForWalk(*session));

  session->SendKeys({"C-z"});
  ASSERT_TRUE(WaitForProcess(*session, 'T'));
  session->TypeLine("jobs > jobs.txt; stty -g > stty.tmp; mv stty.tmp stty.stopped");
  ASSERT_TRUE(WaitForFile(session->Control("stty.stopped")));
  EXPECT_NE(ReadFile(session->Control("jobs.txt")).find("Stopped"), std::string::npos)
      << ReadFile(session->Control("jobs.txt"));
  EXPECT_EQ(ReadFile(session->Control("stty.stopped")), ReadFile(session->Control("stty.before")))
      << "the shell's settings while the run is stopped";

  session->TypeLine("fg; echo $? > code.tmp; mv code.tmp code");
  // The screen drawn again from the run's own picture, over what the shell wrote, and the
  // walk going on; a signal then ends the run before its pauses.
  Screen expected = OpeningScreen("BIG", "..\\FILES.BBS", "..\\NEW.TXT");
  expected[14] = std::string(31, ' ') + "Working";
  Screen seen;
  EXPECT_TRUE(session->WaitForScreen([&](const Screen& screen) { return screen == expected; },
                                     "the picture drawn again", &seen));
  EXPECT_TRUE(ScreenIs(seen, expected));
  const std::string report = FindIgnoringCase(temp_.path(), "NEW.TXT");
  ASSERT_TRUE(WaitForReportPast(report, FileSize(report))) << "the walk goes on after fg";
  const std::optional<int> pid = session->VeltoPid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(kill(*pid, SIGTERM), 0);
  EXPECT_EQ(session->WaitForExit(), 128 + SIGTERM);
  session->TypeLine("stty -g > stty.tmp; mv stty.tmp stty.after");
  ASSERT_TRUE(WaitForFile(session->Control("stty.after")));
  ExpectSettingsPutBack(*session);
  ExpectReportWithoutFooter();
}

}  // namespace
}  // namespace velto::e2e
