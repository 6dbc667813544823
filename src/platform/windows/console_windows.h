#pragma once
// The console on Windows: standard output, the process's console (CONOUT$ and CONIN$), and
// the console-control keys: Ctrl+C and Ctrl+Break through the console's control handler,
// Ctrl+S and Ctrl+P read from the console's input by a reader thread.

#include <memory>
#include <string_view>

#include "platform/console.h"

namespace velto {

class WindowsConsole : public Console {
 public:
  // Opens the process's console when it has one and finds the console facts.
  WindowsConsole();
  // Takes the keyboard hook out when it is still in, and puts back the console's modes.
  ~WindowsConsole() override;

  // Standard output / input is the console when it is a console handle.
  bool StandardOutputIsConsole() override;
  bool StandardInputIsConsole() override;
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardError(std::string_view bytes) override;

  bool HasTerminal() override;
  // The console window's columns and rows.
  TerminalSize GetTerminalSize() override;
  // The renderer's VT bytes, carried out through the console API, which every console draws
  // alike (wine's VT processing misplaces text on long writes; consoles before Windows 10
  // have none).
  void WriteTerminal(std::string_view bytes) override;
  // The console shows text: a path in Cyrillic reads as typed, not as code page 437's glyphs.
  ScreenText TextOfTerminal() override { return ScreenText::Utf8Text; }

  // Ctrl+C and Ctrl+Break are noted as the break, closing the console (or logging off) as a
  // termination, by the console's control handler on a thread of the system's; a reader
  // thread takes the console's input: Ctrl+S is noted as the pause, Ctrl+P as the printer
  // echo, every other key is kept for the key wait.
  void InstallKeyboardHook() override;
  // Stops the reader and puts the console's input mode and control handling back. Safe to
  // call twice.
  void RemoveKeyboardHook() override;
  bool RequestsPending() override;
  KeyRequests TakeRequests(RequestSet kinds) override;
  void FlushKeyboard() override;
  // One key, not echoed; BreakKey when Ctrl+C or Ctrl+Break ends the wait (the break
  // taken), Gone when a termination came, or there is no console or it has gone away.
  KeyWait WaitForKey() override;

  // Handles, saved modes, the reader thread and its key queue; the control handler reaches
  // it too.
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace velto
