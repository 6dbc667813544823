#include "platform/posix/console_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/posix/broken_pipe_posix.h"
#include "platform/posix/printer_posix.h"

namespace velto {
namespace {

// Runs `body` in a child process (signals and the controlling terminal are per process) and
// gives its exit code: 0 when every check passed, else the number of the failing check.
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

bool Handler(int signal_number, void (*expected)(int)) {
  struct sigaction action;
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler == expected;
}

TEST(PosixConsoleTest, WithoutATerminalTheHookStillTakesSignals) {
  const int failed = InChild([] {
    if (setsid() < 0) return 1;  // a new session has no controlling terminal
    signal(SIGHUP, SIG_IGN);     // as under nohup
    PosixConsole console;
    if (console.HasTerminal() || console.StandardOutputIsConsole() ||
        console.StandardInputIsConsole()) {
      return 2;
    }
    if (console.GetTerminalSize().columns != 0 || console.WaitForKey() != KeyWait::Gone) return 3;
    console.FlushKeyboard();
    console.WriteTerminal("nowhere");
    console.InstallKeyboardHook();
    raise(SIGINT);
    if (!console.RequestsPending() || !console.TakeRequests(Request::Break).Has(Request::Break)) {
      return 4;
    }
    raise(SIGTSTP);
    raise(SIGCONT);
    raise(SIGWINCH);
    if (console.TakeRequests(kTerminalEvents).taken.bits() != kTerminalEvents.bits()) return 5;
    // The session leader's group is orphaned: the system discards the stop and the run goes on.
    console.Suspend();
    if (console.ReadTypedKeys() != "") return 10;
    raise(SIGQUIT);
    if (console.TakeRequests(Request::Terminate).terminate_signal != SIGQUIT) return 6;
    if (!Handler(SIGHUP, SIG_IGN)) return 7;  // left ignored
    console.RemoveKeyboardHook();
    console.RemoveKeyboardHook();
    if (!Handler(SIGINT, SIG_DFL) || !Handler(SIGTERM, SIG_DFL) || !Handler(SIGHUP, SIG_IGN) ||
        !Handler(SIGTSTP, SIG_DFL) || !Handler(SIGURG, SIG_DFL)) {
      return 8;
    }
    return 0;
  });
  EXPECT_EQ(failed, 0);
}

// A termination signal is noted; a second one, or a break after it, ends the process at once
// by its default action, so that a stop that hangs can always be ended.
TEST(PosixConsoleTest, ASecondTerminationSignalEndsTheProcess) {
  for (const int second : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(second);
    const int ended = InChild([second] {
      if (setsid() < 0) return 1;
      PosixConsole console;
      console.InstallKeyboardHook();
      raise(SIGQUIT);
      if (console.TakeRequests(Request::Terminate).terminate_signal != SIGQUIT) return 2;
      raise(second);
      return 3;  // still running
    });
    EXPECT_EQ(ended, 200 + second);
  }
}

TEST(IgnoredBrokenPipeTest, IgnoresSigpipeWhileItLives) {
  const int failed = InChild([] {
    {
      const IgnoredBrokenPipe ignored;
      if (!Handler(SIGPIPE, SIG_IGN)) return 1;
    }
    return Handler(SIGPIPE, SIG_DFL) ? 0 : 2;
  });
  EXPECT_EQ(failed, 0);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The descriptors of this process that signal it when input comes, each owned by this
// process alone (not its group); -1 when one is owned otherwise.
int AsyncDescriptorsOwnedHere() {
  int count = 0;
  for (int fd = 0; fd < 256; ++fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ASYNC) == 0) continue;
    if (fcntl(fd, F_GETOWN) != getpid()) return -1;
    ++count;
  }
  return count;
}

// Takes requests, as the keys typed and their signal note them, until each of `wanted` came
// or 10 s passed.
bool TakesAll(PosixConsole& console, RequestSet wanted) {
  std::uint32_t got = 0;
  for (int tries = 0; tries < 10000 && (got & wanted.bits()) != wanted.bits(); ++tries) {
    if (console.RequestsPending()) {
      got |= console.TakeRequests(wanted).taken.bits();
    } else {
      usleep(1000);
    }
  }
  return (got & wanted.bits()) == wanted.bits();
}

// The child side: the pseudo-terminal `slave` becomes its controlling terminal and its
// standard input and output; `sync` tells the parent when to type.
int TerminalChecks(const char* slave, int sync) {
  if (setsid() < 0) return 1;
  const int fd = open(slave, O_RDWR);
  if (fd < 0 || dup2(fd, STDIN_FILENO) < 0 || dup2(fd, STDOUT_FILENO) < 0) return 2;
  termios original;
  tcgetattr(fd, &original);
  PosixConsole console;
  if (!console.HasTerminal() || !console.StandardOutputIsConsole() ||
      !console.StandardInputIsConsole()) {
    return 3;
  }
  if (console.GetTerminalSize().columns != 80 || console.GetTerminalSize().rows != 25) return 4;
  console.InstallKeyboardHook();
  termios hooked;
  tcgetattr(fd, &hooked);
  for (const int key : {VINTR, VQUIT, VSUSP}) {
    if (hooked.c_cc[key] != original.c_cc[key]) return 5;  // the signal characters kept
  }
  if ((hooked.c_iflag & IXON) || (hooked.c_lflag & (ICANON | ECHO | ECHOCTL)) ||
      !(hooked.c_lflag & ISIG) || !(hooked.c_lflag & NOFLSH)) {
    return 6;
  }
  if (AsyncDescriptorsOwnedHere() != 1) return 14;
  // Ctrl+S, Ctrl+P and a letter come as bytes, and their signal reaches this process: the
  // pause and the echo are noted.
  if (write(sync, "t", 1) != 1) return 7;
  if (!TakesAll(console, Request::Pause | Request::Echo)) return 15;
  if (write(sync, "h", 1) != 1) return 7;
  // The parent types "x" and Ctrl+P at once: "x" ends the wait, Ctrl+P is kept for the
  // next check.
  if (console.WaitForKey() != KeyWait::Key) return 8;
  if (!console.RequestsPending() || !TakesAll(console, Request::Echo)) return 20;
  termios after;
  tcgetattr(fd, &after);
  if (!SameSettings(after, hooked)) return 9;
  if (write(sync, "k", 1) != 1) return 7;
  if (console.WaitForKey() != KeyWait::BreakKey) return 10;  // the parent types Ctrl+C
  if (console.TakeRequests(Request::Break).Has(Request::Break)) return 11;
  // A termination that came before the wait ends it at once.
  raise(SIGTERM);
  if (console.WaitForKey() != KeyWait::Gone) return 16;
  console.TakeRequests(Request::Terminate);
  raise(SIGWINCH);
  if (console.WaitForKey() != KeyWait::TerminalEvent) return 17;
  console.TakeRequests(Request::Resized);
  // The stop is discarded in this orphaned group; the run's mode is set again after it.
  console.Suspend();
  tcgetattr(fd, &after);
  if (!SameSettings(after, hooked) || AsyncDescriptorsOwnedHere() != 1) return 18;
  console.RemoveKeyboardHook();
  tcgetattr(fd, &after);
  if (!SameSettings(after, original)) return 12;
  if (AsyncDescriptorsOwnedHere() != 0) return 19;
  console.InstallKeyboardHook();
  if (write(sync, "b", 1) != 1) return 7;
  if (console.WaitForKey() != KeyWait::Gone) return 13;  // the parent closes the terminal
  console.RemoveKeyboardHook();
  return 0;
}

// The parent side: waits for the child's note, then until the child's terminal reads single
// keys, then acts.
bool WhenWaiting(int master, int sync, const std::function<void()>& act) {
  char note;
  if (read(sync, &note, 1) != 1) return false;
  for (int tries = 0; tries < 10000; ++tries) {
    termios now;
    if (tcgetattr(master, &now) == 0 && (now.c_lflag & ICANON) == 0) {
      act();
      return true;
    }
    usleep(1000);
  }
  return false;
}

TEST(PosixConsoleTest, OnATerminalKeysComeAsBytesAndEverythingIsPutBack) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const winsize size{25, 80, 0, 0};
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  const char* slave = ptsname(master);
  ASSERT_NE(slave, nullptr);
  int sync[2];
  ASSERT_EQ(pipe(sync), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(master);
    close(sync[0]);
    _exit(TerminalChecks(slave, sync[1]));
  }
  close(sync[1]);
  // A note before each step; a child that stopped early ends the pipe and the parent's steps
  // fail at once.
  const std::string typed = std::string("\x13\x10") + "a";  // Ctrl+S, Ctrl+P, a letter
  if (WhenWaiting(master, sync[0], [&] { EXPECT_EQ(write(master, typed.data(), 3), 3); }) &&
      WhenWaiting(master, sync[0], [&] { EXPECT_EQ(write(master, "x\x10", 2), 2); }) &&
      WhenWaiting(master, sync[0], [&] { EXPECT_EQ(write(master, "\x03", 1), 1); })) {
    EXPECT_TRUE(WhenWaiting(master, sync[0], [&] { close(master); }));
  } else {
    close(master);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
  close(sync[0]);
}

TEST(PosixPrinterTest, AMissingPrinterIsNotReady) {
  if (access("/dev/lp0", F_OK) == 0) GTEST_SKIP() << "a real printer is attached";
  PosixPrinter printer;
  EXPECT_EQ(printer.Write("x"), PrinterStatus::NotReady);
}

}  // namespace
}  // namespace velto
