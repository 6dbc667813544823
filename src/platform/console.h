#pragma once
// The console: standard output, the controlling terminal, the console-control keys, and the
// job-control and resize events of the terminal the screen is drawn on.

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// Requests noted asynchronously by the keyboard hook's signal handlers: one flag each, set by
// a handler and read and cleared on the run's thread, so no lock is taken. The pause and echo
// requests are set on the run's thread too, from the keys it reads.
struct KeyRequests {
  volatile std::sig_atomic_t pending = 0;     // any of the below is set
  volatile std::sig_atomic_t break_key = 0;   // the terminal's interrupt character (SIGINT)
  volatile std::sig_atomic_t pause_key = 0;   // Ctrl+S, read from the terminal
  volatile std::sig_atomic_t echo_key = 0;    // Ctrl+P, read from the terminal
  volatile std::sig_atomic_t terminate = 0;   // SIGTERM, SIGHUP or SIGQUIT: its number, else 0
  volatile std::sig_atomic_t keys_typed = 0;  // bytes came on the terminal: read them
  volatile std::sig_atomic_t suspend = 0;     // SIGTSTP: stop as job control asks
  volatile std::sig_atomic_t continued = 0;   // SIGCONT: the process went on after a stop
  volatile std::sig_atomic_t resized = 0;     // SIGWINCH: the terminal changed its size
};

// What a wait for one key ended with. TerminalEvent: a stop, a continue or a resize came
// (the flags tell which); the caller serves it and waits again.
enum class KeyWait : std::uint8_t { Key, BreakKey, Gone, TerminalEvent };

// Columns and rows of the terminal; 0 when there is none.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;
  // Console facts: standard output / input are the controlling terminal.
  virtual bool StandardOutputIsConsole() = 0;
  virtual bool StandardInputIsConsole() = 0;
  // Whether standard error is the controlling terminal too: a line written there would land
  // on the screen.
  virtual bool StandardErrorIsConsole() { return false; }
  // Direct console output (function 06h): bytes to standard output, unbuffered.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // Bytes to standard error: the one line of every failure, saying what failed and why.
  virtual void WriteStandardError(std::string_view bytes) = 0;

  // The controlling terminal the screen is drawn on.
  virtual bool HasTerminal() = 0;
  virtual TerminalSize GetTerminalSize() = 0;
  virtual void WriteTerminal(std::string_view bytes) = 0;

  // Puts the keyboard hook in place: the terminal's settings are saved and the run's mode set
  // (keys read one by one, not echoed, no flow control); the break, the ends of the run, job
  // control, resizes and typed keys set the request flags.
  virtual void InstallKeyboardHook() = 0;
  // Takes the hook out and puts back every setting it changed. Safe to call twice.
  virtual void RemoveKeyboardHook() = 0;
  // The flags the hook sets. Reading them makes no system call.
  virtual KeyRequests& Requests() = 0;
  // The keys typed since the last call, read without waiting; empty when there are none or
  // the terminal is not the run's (a run in the background). A console that notes the
  // console-control keys itself gives none.
  virtual std::string ReadTypedKeys() { return {}; }
  // Job control's stop (Ctrl+Z): puts back the terminal's settings, stops the process, and
  // when it goes on sets the run's mode again. Returns at once where the system discards the
  // stop (a process group without a shell to continue it), or has no job control.
  virtual void Suspend() {}
  // After a continue: sets the run's mode again when the run is the terminal's foreground job.
  virtual void Resume() {}
  // Flush Buffer (0Ch): drops keys typed ahead.
  virtual void FlushKeyboard() = 0;
  // One key from the terminal, no echo (function 07h). BreakKey when the break ends the wait,
  // Gone when a termination signal comes or the terminal has gone away, TerminalEvent for a
  // stop, continue or resize. A signal that came before the call ends it at once.
  virtual KeyWait WaitForKey() = 0;
  // The run is stopping: from here on a write to standard output or to the terminal gives up
  // after about a second without progress (a pipe nobody reads, a terminal that is not
  // drained), so the stop's text never holds the process.
  virtual void BeginStop() {}
};

}  // namespace velto
