#include "platform/console_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace velto {
namespace {

// The signals the hook takes: break, pause, printer echo, and the two that end the run.
constexpr std::array<int, 5> kHookedSignals = {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP};

// The control characters the console-control keys send.
constexpr cc_t kCtrlC = 3;
constexpr cc_t kCtrlP = 16;
constexpr cc_t kCtrlS = 19;

// The flags the signal handlers set; one hook is in place at a time.
KeyRequests* volatile g_requests = nullptr;

extern "C" void NoteConsoleSignal(int signal_number) {
  KeyRequests* requests = g_requests;
  if (requests == nullptr) return;
  switch (signal_number) {
    case SIGINT:
      requests->break_key = 1;
      break;
    case SIGQUIT:
      requests->pause_key = 1;
      break;
    case SIGTSTP:
      requests->echo_key = 1;
      break;
    default:
      requests->terminate = signal_number;
      break;
  }
  requests->pending = 1;
}

// tcsetattr from a background process would stop it with SIGTTOU; blocked, the call goes on.
void SetTerminal(int fd, const termios& settings) {
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  while (tcsetattr(fd, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The controlling terminal itself: the terminal's session can be asked only through it (a
// descriptor of /dev/tty tells only that it is /dev/tty).
bool IsControllingTerminal(int fd) {
  return tcgetsid(fd) != -1;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0 || errno != EINTR) {
      return;  // nowhere to write to any more
    }
  }
}

}  // namespace

struct PosixConsole::Saved {
  bool have_terminal_settings = false;
  termios terminal{};
  std::array<struct sigaction, kHookedSignals.size()> actions{};
  struct sigaction broken_pipe {};
};

PosixConsole::PosixConsole() : saved_(std::make_unique<Saved>()) {
  tty_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd_ < 0) return;
  output_is_console_ = IsControllingTerminal(STDOUT_FILENO);
  input_is_console_ = IsControllingTerminal(STDIN_FILENO);
}

PosixConsole::~PosixConsole() {
  RemoveKeyboardHook();
  if (tty_fd_ >= 0) close(tty_fd_);
}

void PosixConsole::WriteStandardOutput(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes);
}

void PosixConsole::WriteStandardError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes);
}

void PosixConsole::WriteTerminal(std::string_view bytes) {
  if (tty_fd_ >= 0) WriteAll(tty_fd_, bytes);
}

TerminalSize PosixConsole::GetTerminalSize() {
  winsize size{};
  if (tty_fd_ < 0 || ioctl(tty_fd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

void PosixConsole::InstallKeyboardHook() {
  if (hooked_) return;
  // A run started in the background leaves the terminal's settings to the foreground job;
  // the keys are not its own then anyway.
  const bool foreground = tty_fd_ >= 0 && tcgetpgrp(tty_fd_) == getpgrp();
  saved_->have_terminal_settings = foreground && tcgetattr(tty_fd_, &saved_->terminal) == 0;
  g_requests = &requests_;
  struct sigaction action {};
  action.sa_handler = NoteConsoleSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a key ends a blocking wait
  for (std::size_t i = 0; i < kHookedSignals.size(); ++i) {
    sigaction(kHookedSignals[i], nullptr, &saved_->actions[i]);
    if (saved_->actions[i].sa_handler == SIG_IGN) continue;
    sigaction(kHookedSignals[i], &action, nullptr);
  }
  // A failure report into a closed pipe must not kill the run before the report file is
  // closed: the write fails instead.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_->broken_pipe);
  if (saved_->have_terminal_settings) {
    termios run = saved_->terminal;
    run.c_lflag |= ISIG | NOFLSH;
    run.c_lflag &= ~(ECHO | ECHOCTL | ECHONL);
    run.c_iflag &= ~IXON;
    run.c_cc[VINTR] = kCtrlC;
    run.c_cc[VQUIT] = kCtrlS;
    run.c_cc[VSUSP] = kCtrlP;
    SetTerminal(tty_fd_, run);
  }
  hooked_ = true;
}

void PosixConsole::RemoveKeyboardHook() {
  if (!hooked_) return;
  if (saved_->have_terminal_settings) SetTerminal(tty_fd_, saved_->terminal);
  for (std::size_t i = 0; i < kHookedSignals.size(); ++i) {
    sigaction(kHookedSignals[i], &saved_->actions[i], nullptr);
  }
  sigaction(SIGPIPE, &saved_->broken_pipe, nullptr);
  g_requests = nullptr;
  hooked_ = false;
}

void PosixConsole::FlushKeyboard() {
  if (tty_fd_ < 0) return;
  sigset_t ttou;
  sigset_t old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcflush(tty_fd_, TCIFLUSH);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

KeyWait PosixConsole::WaitForKey() {
  termios before;
  if (tty_fd_ < 0 || tcgetattr(tty_fd_, &before) != 0) return KeyWait::Gone;
  termios key = before;
  key.c_lflag &= ~(ICANON | ECHO | ECHOCTL | ECHONL);
  // Without the hook Ctrl+C would kill the run with the terminal left in this mode: it is
  // then an ordinary key.
  if (!hooked_) key.c_lflag &= ~ISIG;
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  SetTerminal(tty_fd_, key);
  KeyWait result = KeyWait::Gone;
  for (;;) {
    char byte = 0;
    const ssize_t got = read(tty_fd_, &byte, 1);
    if (got == 1) {
      result = KeyWait::Key;
    } else if (got < 0 && errno == EINTR && requests_.terminate == 0) {
      if (requests_.break_key == 0) continue;  // the pause or echo key: keep waiting
      requests_.break_key = 0;
      result = KeyWait::BreakKey;
    }
    break;
  }
  SetTerminal(tty_fd_, before);
  return result;
}

}  // namespace velto
