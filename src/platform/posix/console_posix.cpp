#include "platform/posix/console_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

namespace velto {
namespace {

// The signal a key typed on the terminal sends. Turning O_ASYNC on makes the terminal's
// foreground process group the owner for a moment, the parent included, before F_SETOWN
// names this process alone: a signal whose default is to be ignored harms nobody there.
constexpr int kKeySignal = SIGURG;

// The requests a user or another process makes: they interrupt a blocking call, and one the
// process was started with ignored stays ignored.
constexpr std::array<int, 5> kRequestSignals = {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP};
// What the terminal and job control tell: always taken, calls restarted.
constexpr std::array<int, 3> kEventSignals = {SIGCONT, SIGWINCH, kKeySignal};
constexpr std::size_t kHookedCount = kRequestSignals.size() + kEventSignals.size();

// The flags the signal handlers set; one hook is in place at a time.
std::atomic<RequestFlags*> g_requests{nullptr};
static_assert(std::atomic<RequestFlags*>::is_always_lock_free);
// Whether a termination signal has been noted: the next one ends the process at once.
std::atomic<bool> g_terminated{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// The terminal's settings to put back when a signal ends the process; the descriptor is -1
// while the run does not hold the terminal. Both change only with the hooked signals blocked
// (HookedSignalsBlocked), so a handler never reads them half written.
termios g_saved_terminal{};
int g_saved_terminal_fd = -1;

// Ends the process by the signal's default action, from within its handler (everything here
// is async-signal-safe): the signal stays blocked until the handler returns.
void EndBySignal(int signal_number) {
  if (g_saved_terminal_fd >= 0) tcsetattr(g_saved_terminal_fd, TCSANOW, &g_saved_terminal);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

extern "C" void NoteConsoleSignal(int signal_number) {
  RequestFlags* requests = g_requests.load(std::memory_order_acquire);
  if (requests == nullptr) return;
  switch (signal_number) {
    case SIGINT:
      if (g_terminated.load()) EndBySignal(signal_number);
      requests->Note(Request::Break);
      break;
    case SIGTSTP:
      requests->Note(Request::Suspend);
      break;
    case SIGCONT:
      requests->Note(Request::Continued);
      break;
    case SIGWINCH:
      requests->Note(Request::Resized);
      break;
    case kKeySignal:
      requests->Note(Request::KeysTyped);
      break;
    default:  // SIGTERM, SIGHUP, SIGQUIT
      if (g_terminated.exchange(true)) EndBySignal(signal_number);
      requests->NoteTermination(signal_number);
      break;
  }
}

// The hooked signals, in the order their saved dispositions are kept.
std::array<int, kHookedCount> HookedSignals() {
  std::array<int, kHookedCount> all{};
  std::size_t at = 0;
  for (const int s : kRequestSignals) all[at++] = s;
  for (const int s : kEventSignals) all[at++] = s;
  return all;
}

// The hooked signals blocked for as long as it lives.
class HookedSignalsBlocked {
 public:
  HookedSignalsBlocked() {
    sigset_t hooked;
    sigemptyset(&hooked);
    for (const int s : HookedSignals()) sigaddset(&hooked, s);
    sigprocmask(SIG_BLOCK, &hooked, &old_);
  }
  ~HookedSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  HookedSignalsBlocked(const HookedSignalsBlocked&) = delete;
  HookedSignalsBlocked& operator=(const HookedSignalsBlocked&) = delete;
  // The mask from before, for a wait that unblocks them.
  const sigset_t& before() const { return old_; }

 private:
  sigset_t old_;
};

// The settings a handler puts back when a signal ends the process; fd -1 for none.
void SetSavedTerminal(int fd, const termios* settings) {
  const HookedSignalsBlocked blocked;
  if (settings != nullptr) g_saved_terminal = *settings;
  g_saved_terminal_fd = fd;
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

// The run's mode: keys one by one, not echoed, no flow control, so Ctrl+S and Ctrl+P arrive
// as bytes; the signal characters keep their meaning, and flush nothing (a screen being drawn
// stays whole; the break empties the keyboard itself).
termios RunMode(const termios& saved) {
  termios run = saved;
  run.c_lflag &= ~(ICANON | ECHO | ECHOCTL | ECHONL);
  run.c_lflag |= ISIG | NOFLSH;
  run.c_iflag &= ~IXON;
  run.c_cc[VMIN] = 1;
  run.c_cc[VTIME] = 0;
  return run;
}

// The controlling terminal itself: the terminal's session can be asked only through it (a
// descriptor of /dev/tty tells only that it is /dev/tty).
bool IsControllingTerminal(int fd) {
  return tcgetsid(fd) != -1;
}

// How much a bounded write hands over at once: what a pipe or a terminal that reports room
// surely takes without blocking; a disk file is not bounded at all.
std::size_t BoundedChunk(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISREG(status.st_mode)) return 0;
  return S_ISFIFO(status.st_mode) ? PIPE_BUF : 1;
}

// Writes all the bytes; `bounded`, it gives up after about a second without progress.
void WriteAll(int fd, std::string_view bytes, bool bounded) {
  const std::size_t chunk = bounded ? BoundedChunk(fd) : 0;
  while (!bytes.empty()) {
    if (chunk != 0) {
      pollfd entry{fd, POLLOUT, 0};
      int ready;
      do {
        ready = poll(&entry, 1, 1000);
      } while (ready < 0 && errno == EINTR);
      if (ready == 0) return;  // not drained: the text is given up
    }
    const std::size_t size = chunk != 0 ? std::min(chunk, bytes.size()) : bytes.size();
    const ssize_t put = write(fd, bytes.data(), size);
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0 || errno != EINTR) {
      return;  // nowhere to write to any more
    }
  }
}

// Typed keys signal this process alone, with kKeySignal.
void StartKeySignals(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_ASYNC);
  fcntl(fd, F_SETOWN, getpid());
}

void StopKeySignals(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_ASYNC) != 0) fcntl(fd, F_SETFL, flags & ~O_ASYNC);
}

// The wait with the hook's signals blocked: the flags are looked at, then ppoll unblocks
// them and sleeps in one step, so none can come in between unseen. The bytes read after the
// key's first are kept in `typed_ahead`: keys typed right after it (a Ctrl+P just after the
// key that ends a hold) still act; the rest of an escape sequence holds no such key.
KeyWait WaitBlocked(RequestFlags& requests, int fd, const sigset_t& during_wait,
                    std::string& typed_ahead) {
  for (;;) {
    if (requests.Has(Request::Terminate)) return KeyWait::Gone;
    if (requests.Take(Request::Break).Has(Request::Break)) return KeyWait::BreakKey;
    if (requests.Has(kTerminalEvents)) return KeyWait::TerminalEvent;
    pollfd wait{fd, POLLIN, 0};
    if (ppoll(&wait, 1, nullptr, &during_wait) < 0) {
      if (errno == EINTR) continue;
      return KeyWait::Gone;
    }
    char bytes[64];
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got > 0) {
      typed_ahead.append(bytes + 1, static_cast<std::size_t>(got - 1));
      if (!typed_ahead.empty()) requests.Note(Request::KeysTyped);
      return KeyWait::Key;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return KeyWait::Gone;  // end of file or an error: the terminal has gone away
  }
}

}  // namespace

struct PosixConsole::Saved {
  termios terminal{};
  std::array<struct sigaction, kHookedCount> actions{};
};

PosixConsole::PosixConsole() : saved_(std::make_unique<Saved>()) {
  tty_fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_fd_ < 0) return;
  key_fd_ = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (key_fd_ >= 0) fcntl(key_fd_, F_SETSIG, kKeySignal);
  output_is_console_ = IsControllingTerminal(STDOUT_FILENO);
  input_is_console_ = IsControllingTerminal(STDIN_FILENO);
}

PosixConsole::~PosixConsole() {
  RemoveKeyboardHook();
  if (key_fd_ >= 0) close(key_fd_);
  if (tty_fd_ >= 0) close(tty_fd_);
}

void PosixConsole::WriteStandardOutput(std::string_view bytes) {
  WriteAll(STDOUT_FILENO, bytes, bounded_);
}

void PosixConsole::WriteStandardError(std::string_view bytes) {
  WriteAll(STDERR_FILENO, bytes, bounded_);
}

void PosixConsole::WriteTerminal(std::string_view bytes) {
  if (tty_fd_ >= 0) WriteAll(tty_fd_, bytes, bounded_);
}

TerminalSize PosixConsole::GetTerminalSize() {
  winsize size{};
  if (tty_fd_ < 0 || ioctl(tty_fd_, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

void PosixConsole::InstallKeyboardHook() {
  if (hooked_) return;
  g_terminated.store(false);
  g_requests.store(&requests_, std::memory_order_release);
  struct sigaction action {};
  action.sa_handler = NoteConsoleSignal;
  sigemptyset(&action.sa_mask);
  const std::array<int, kHookedCount> hooked = HookedSignals();
  for (std::size_t i = 0; i < hooked.size(); ++i) {
    sigaction(hooked[i], nullptr, &saved_->actions[i]);
    const bool request = i < kRequestSignals.size();
    if (request && saved_->actions[i].sa_handler == SIG_IGN) continue;
    // A request ends a blocking call, so a wait sees it at once; an event does not.
    action.sa_flags = request ? 0 : SA_RESTART;
    sigaction(hooked[i], &action, nullptr);
  }
  hooked_ = true;
  TakeTerminal();
}

void PosixConsole::RemoveKeyboardHook() {
  if (!hooked_) return;
  GiveBackTerminal();
  const std::array<int, kHookedCount> hooked = HookedSignals();
  for (std::size_t i = 0; i < hooked.size(); ++i) {
    sigaction(hooked[i], &saved_->actions[i], nullptr);
  }
  g_requests.store(nullptr);
  hooked_ = false;
}

void PosixConsole::TakeTerminal() {
  if (!hooked_ || tty_fd_ < 0 || key_fd_ < 0) return;
  if (tcgetpgrp(tty_fd_) != getpgrp()) {
    // In the background the keys and the settings are the foreground job's; a shell has put
    // its own settings back when it took the terminal.
    StopKeySignals(key_fd_);
    holds_terminal_ = false;
    return;
  }
  if (!holds_terminal_) {
    if (tcgetattr(tty_fd_, &saved_->terminal) != 0) return;
    holds_terminal_ = true;
  }
  SetSavedTerminal(tty_fd_, &saved_->terminal);
  SetTerminal(tty_fd_, RunMode(saved_->terminal));
  StartKeySignals(key_fd_);
  // Keys that came while the mode was being set signalled nobody: the next check reads them.
  requests_.Note(Request::KeysTyped);
}

void PosixConsole::GiveBackTerminal() {
  if (key_fd_ >= 0) StopKeySignals(key_fd_);
  if (!holds_terminal_) return;
  SetSavedTerminal(-1, nullptr);
  SetTerminal(tty_fd_, saved_->terminal);
  holds_terminal_ = false;
}

KeyRequests PosixConsole::TakeRequests(RequestSet kinds) {
  if (requests_.Take(Request::KeysTyped).Has(Request::KeysTyped)) {
    NoteControlKeys(ReadTypedKeys(), requests_);
  }
  return requests_.Take(kinds);
}

std::string PosixConsole::ReadTypedKeys() {
  std::string keys;
  keys.swap(typed_ahead_);
  if (!holds_terminal_) return keys;
  char bytes[256];
  for (;;) {
    const ssize_t got = read(key_fd_, bytes, sizeof bytes);
    if (got > 0) {
      keys.append(bytes, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return keys;  // none left (EAGAIN), or nothing to read from
    }
  }
}

void PosixConsole::Suspend() {
  GiveBackTerminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction hook {};
  sigaction(SIGTSTP, &stop, &hook);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  sigaction(SIGTSTP, &hook, nullptr);
  TakeTerminal();
}

void PosixConsole::FlushKeyboard() {
  typed_ahead_.clear();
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
  if (key_fd_ < 0) return KeyWait::Gone;
  const HookedSignalsBlocked blocked;
  return WaitBlocked(requests_, key_fd_, blocked.before(), typed_ahead_);
}

}  // namespace velto
