#pragma once
// The console on a POSIX system: standard output, the controlling terminal (/dev/tty), and
// the console-control keys as the terminal's signal characters, rebound for the run.

#include <memory>
#include <string_view>

#include "platform/console.h"

namespace velto {

class PosixConsole : public Console {
 public:
  // Opens the controlling terminal when there is one and finds the console facts.
  PosixConsole();
  // Takes the keyboard hook out when it is still in.
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  // Standard output / input is the console when it is the controlling terminal itself.
  bool StandardOutputIsConsole() override { return output_is_console_; }
  bool StandardInputIsConsole() override { return input_is_console_; }
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;

  bool HasTerminal() override { return tty_fd_ >= 0; }
  TerminalSize GetTerminalSize() override;
  void WriteTerminal(std::string_view bytes) override;

  // Saves the terminal's settings, then: Ctrl+C interrupts (break), Ctrl+S quits (pause),
  // Ctrl+P suspends (printer echo), no flow control, no echo, no flush of typed-ahead keys;
  // SIGINT, SIGQUIT, SIGTSTP, SIGTERM and SIGHUP only set the request flags. A signal the
  // process was started with ignored (nohup, a background job) stays ignored.
  void InstallKeyboardHook() override;
  // Puts back the terminal's settings, then the signal dispositions. Safe to call twice, and
  // from the end of a run that SIGTERM or SIGHUP stopped.
  void RemoveKeyboardHook() override;
  KeyRequests& Requests() override { return requests_; }
  void FlushKeyboard() override;
  // Reads one byte, not echoed, not waiting for a line end. Ctrl+C ends the wait with BreakKey
  // (the flag cleared); SIGTERM, SIGHUP, end of file or an error on the terminal with Gone.
  KeyWait WaitForKey() override;

 private:
  struct Saved;  // the settings the hook changed

  int tty_fd_ = -1;
  bool output_is_console_ = false;
  bool input_is_console_ = false;
  bool hooked_ = false;
  KeyRequests requests_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace velto
