#pragma once
// The console on a POSIX system: standard output, the controlling terminal (/dev/tty), the
// keys typed on it read as bytes, and the signals of the break, the run's end, job control
// and resizes.

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace velto {

class PosixConsole : public Console {
 public:
  // Opens the controlling terminal when there is one (once to draw on, once to read keys
  // without waiting) and finds the console facts.
  PosixConsole();
  // Takes the keyboard hook out when it is still in.
  ~PosixConsole() override;

  // Standard output / input is the console when it is the controlling terminal itself.
  bool StandardOutputIsConsole() override { return output_is_console_; }
  bool StandardInputIsConsole() override { return input_is_console_; }
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;

  bool HasTerminal() override { return tty_fd_ >= 0; }
  TerminalSize GetTerminalSize() override;
  void WriteTerminal(std::string_view bytes) override;

  // SIGINT (the break), SIGTERM, SIGHUP, SIGQUIT (the run's end) and SIGTSTP only set the
  // request flags; a signal the process was started with ignored (nohup, a background job)
  // stays ignored. SIGCONT, SIGWINCH and the signal of typed keys set theirs. When the run is
  // the terminal's foreground job, the terminal's settings are saved and the run's mode set:
  // no line editing, no echo, no flow control (Ctrl+S and Ctrl+P come as bytes), the signal
  // characters as they were; a key typed then signals this process alone.
  // A second SIGTERM, SIGHUP or SIGQUIT, or a SIGINT after one, ends the process at once, the
  // terminal's settings put back.
  void InstallKeyboardHook() override;
  // Puts back the terminal's settings, then the signal dispositions. Safe to call twice, and
  // from the end of a run that a signal stopped.
  void RemoveKeyboardHook() override;
  bool RequestsPending() override { return requests_.Pending(); }
  KeyRequests TakeRequests(RequestSet kinds) override;
  // The keys typed since the last call, read without waiting; empty when there are none or
  // the terminal is not the run's (a run in the background).
  std::string ReadTypedKeys();
  // The terminal put back, then a stop by SIGTSTP's default action, which the system
  // discards in an orphaned process group; on going on, the run's mode set again.
  void Suspend() override;
  void Resume() override { TakeTerminal(); }
  void FlushKeyboard() override;
  // Waits in ppoll with the hook's signals blocked up to that moment, so a signal that comes
  // just before the wait ends it too. The key is dropped; the bytes read after its first
  // byte are kept for the next take, so keys typed right after it are not lost.
  KeyWait WaitForKey() override;
  void BeginStop() override { bounded_ = true; }

 private:
  struct Saved;  // the settings the hook changed

  // Saves the settings (unless the run holds them already) and sets the run's mode, when the
  // run is the foreground job; a run in the background leaves the terminal to the shell.
  void TakeTerminal();
  // Stops the keys' signal and puts back the settings the run took.
  void GiveBackTerminal();

  int tty_fd_ = -1;
  int key_fd_ = -1;  // non-blocking; signals this process when keys come, while the run holds
                     // the terminal
  bool output_is_console_ = false;
  bool input_is_console_ = false;
  bool hooked_ = false;
  bool bounded_ = false;  // BeginStop
  bool holds_terminal_ = false;
  RequestFlags requests_;    // set by the signal handlers
  std::string typed_ahead_;  // read by a wait after the key it ended on
  std::unique_ptr<Saved> saved_;
};

}  // namespace velto
