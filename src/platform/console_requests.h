#pragma once
// The console-control requests: what the console's signal handlers, its control handler and
// its key reader note (each possibly on a thread or in a handler of its own), and the snapshot
// of them the run takes on its own thread.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace velto {

// A request the console notes, one bit each.
enum class Request : std::uint32_t {
  Break = 1u << 0,      // the break: the interrupt character (SIGINT), Ctrl+C, Ctrl+Break
  Pause = 1u << 1,      // Ctrl+S
  Echo = 1u << 2,       // Ctrl+P: the printer echo turned over
  Terminate = 1u << 3,  // SIGTERM, SIGHUP, SIGQUIT; a console closed, a log-off
  Suspend = 1u << 4,    // SIGTSTP: stop as job control asks
  Continued = 1u << 5,  // SIGCONT: the process went on after a stop
  Resized = 1u << 6,    // SIGWINCH: the terminal changed its size
  KeysTyped = 1u << 7,  // bytes came on the terminal: the console reads them at the next take
};

// A set of requests.
class RequestSet {
 public:
  constexpr RequestSet() = default;
  constexpr RequestSet(Request request) : bits_(static_cast<std::uint32_t>(request)) {}
  constexpr explicit RequestSet(std::uint32_t bits) : bits_(bits) {}
  constexpr std::uint32_t bits() const { return bits_; }
  constexpr bool Has(Request request) const {
    return (bits_ & static_cast<std::uint32_t>(request)) != 0;
  }
  constexpr bool empty() const { return bits_ == 0; }

 private:
  std::uint32_t bits_ = 0;
};

constexpr RequestSet operator|(RequestSet a, RequestSet b) {
  return RequestSet(a.bits() | b.bits());
}
constexpr RequestSet operator|(Request a, Request b) {
  return RequestSet(a) | RequestSet(b);
}

// What job control and the terminal tell, served by the screen.
inline constexpr RequestSet kTerminalEvents =
    Request::Suspend | Request::Continued | Request::Resized;
// Every request the run acts on.
inline constexpr RequestSet kEveryRequest =
    kTerminalEvents | Request::Break | Request::Pause | Request::Echo | Request::Terminate;

// The requests taken from the flags: a value of the run's own.
struct KeyRequests {
  RequestSet taken;
  int terminate_signal = 0;  // with Request::Terminate: the signal's number (1 for a hangup)
  bool Has(Request request) const { return taken.Has(request); }
};

// The flags: lock-free atomics, so that a signal handler and other threads set them while the
// run takes them. One word holds them all: a check of whether any is set is one load.
class RequestFlags {
 public:
  // Sets the request's flag; Echo turns its flag over, so that two Ctrl+P cancel out.
  void Note(Request request) noexcept {
    const auto bit = static_cast<std::uint32_t>(request);
    if (request == Request::Echo) {
      bits_.fetch_xor(bit, std::memory_order_acq_rel);
    } else {
      bits_.fetch_or(bit, std::memory_order_acq_rel);
    }
  }
  // A termination by `signal_number`: its number first, then its flag.
  void NoteTermination(int signal_number) noexcept {
    signal_.store(signal_number, std::memory_order_relaxed);
    Note(Request::Terminate);
  }
  // Whether any request is pending: one load, no system call.
  bool Pending() const noexcept { return bits_.load(std::memory_order_acquire) != 0; }
  // Whether any of `kinds` is pending.
  bool Has(RequestSet kinds) const noexcept {
    return (bits_.load(std::memory_order_acquire) & kinds.bits()) != 0;
  }
  // Clears the flags of `kinds` at once and gives those that were set; the others stay.
  KeyRequests Take(RequestSet kinds) noexcept {
    const std::uint32_t was = bits_.fetch_and(~kinds.bits(), std::memory_order_acq_rel);
    KeyRequests taken{RequestSet(was & kinds.bits())};
    // The number stays: a later termination noted meanwhile finds one there in any case.
    if (taken.Has(Request::Terminate))
      taken.terminate_signal = signal_.load(std::memory_order_relaxed);
    return taken;
  }

 private:
  static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
  static_assert(std::atomic<int>::is_always_lock_free);
  std::atomic<std::uint32_t> bits_{0};
  std::atomic<int> signal_{0};
};

// Notes the console-control keys among keys typed on a terminal: Ctrl+S (19) the pause, Ctrl+P
// (16) the echo, each Ctrl+P turning it over; every other key is dropped.
inline void NoteControlKeys(std::string_view keys, RequestFlags& flags) {
  for (const char key : keys) {
    if (key == 19) flags.Note(Request::Pause);
    if (key == 16) flags.Note(Request::Echo);
  }
}

}  // namespace velto
