#pragma once
// The console: standard output, the controlling terminal, and the console-control keys.

#include <csignal>
#include <cstdint>
#include <string_view>

namespace velto {

// Requests noted asynchronously by the keyboard hook: one byte each, set only by the hook and
// read and cleared only by the statement check, so no lock is taken.
struct KeyRequests {
  volatile std::sig_atomic_t pending = 0;    // any of the below is set
  volatile std::sig_atomic_t break_key = 0;  // Ctrl+C
  volatile std::sig_atomic_t pause_key = 0;  // Ctrl+S
  volatile std::sig_atomic_t echo_key = 0;   // Ctrl+P
  volatile std::sig_atomic_t terminate = 0;  // signal number of SIGTERM or SIGHUP, else 0
};

// What a wait for one key ended with.
enum class KeyWait : std::uint8_t { Key, BreakKey, Gone };

// Columns and rows of the terminal; 0 when there is none.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // Console facts: standard output / input are the controlling terminal.
  virtual bool StandardOutputIsConsole() = 0;
  virtual bool StandardInputIsConsole() = 0;
  // Direct console output (function 06h): bytes to standard output, unbuffered.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // Bytes to standard error: the one line of a failure that is no run-time error.
  virtual void WriteStandardError(std::string_view bytes) = 0;

  // The controlling terminal the screen is drawn on.
  virtual bool HasTerminal() = 0;
  virtual TerminalSize GetTerminalSize() = 0;
  virtual void WriteTerminal(std::string_view bytes) = 0;

  // Puts the keyboard hook in place: the break, pause and echo keys (and SIGTERM, SIGHUP) set
  // the request flags; the terminal's settings are saved first.
  virtual void InstallKeyboardHook() = 0;
  // Takes the hook out and puts back every setting it changed. Safe to call twice.
  virtual void RemoveKeyboardHook() = 0;
  // The flags the hook sets. Reading them makes no system call.
  virtual KeyRequests& Requests() = 0;
  // Flush Buffer (0Ch): drops keys typed ahead.
  virtual void FlushKeyboard() = 0;
  // One key from the terminal, no echo (function 07h); BreakKey when Ctrl+C ends the wait,
  // Gone when the terminal has gone away.
  virtual KeyWait WaitForKey() = 0;
};

}  // namespace velto
