#pragma once
// The console: standard output, the controlling terminal, the console-control keys, and the
// job-control and resize events of the terminal the screen is drawn on.

#include <cstdint>
#include <string_view>

#include "platform/console_requests.h"
#include "platform/non_copyable.h"

namespace velto {

// What a wait for one key ended with. TerminalEvent: a stop, a continue or a resize came
// (the requests tell which); the caller serves it and waits again.
enum class KeyWait : std::uint8_t { Key, BreakKey, Gone, TerminalEvent };

// How a terminal shows the screen's bytes: each as the PC's glyph of it (code page 437), or
// the characters of valid UTF-8 as text, one column each, and any other byte as its glyph.
enum class ScreenText : std::uint8_t { Cp437Glyphs, Utf8Text };

// Columns and rows of the terminal; 0 when there is none.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

class Console : NonCopyable {
 public:
  virtual ~Console() = default;
  // Console facts: standard output / input are the controlling terminal.
  virtual bool StandardOutputIsConsole() = 0;
  virtual bool StandardInputIsConsole() = 0;
  // Direct console output (function 06h): bytes to standard output, unbuffered.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  // Bytes to standard error: the one line of every failure, saying what failed and why.
  virtual void WriteStandardError(std::string_view bytes) = 0;

  // The controlling terminal the screen is drawn on.
  virtual bool HasTerminal() = 0;
  virtual TerminalSize GetTerminalSize() = 0;
  virtual void WriteTerminal(std::string_view bytes) = 0;
  // How the terminal is to show the screen's bytes.
  virtual ScreenText TextOfTerminal() { return ScreenText::Cp437Glyphs; }

  // Puts the keyboard hook in place: the terminal's settings are saved and the run's mode set
  // (keys read one by one, not echoed, no flow control); the break, the ends of the run, job
  // control, resizes and typed keys are noted as requests.
  virtual void InstallKeyboardHook() = 0;
  // Takes the hook out and puts back every setting it changed. Safe to call twice.
  virtual void RemoveKeyboardHook() = 0;
  // Whether a request is pending: one atomic load, no system call.
  virtual bool RequestsPending() = 0;
  // The pending requests of `kinds`, their flags cleared at once; the others stay pending.
  // Keys typed on a terminal are read first (without waiting): Ctrl+S and Ctrl+P become the
  // pause and echo requests, other keys are dropped.
  virtual KeyRequests TakeRequests(RequestSet kinds) = 0;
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
