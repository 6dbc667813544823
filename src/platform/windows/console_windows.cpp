#include "platform/windows/console_windows.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/windows/console_draw_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

// The exit signals of the POSIX build, so that both builds end alike: closing the console is
// a hangup, logging off or shutting down a termination.
constexpr int kHangup = 1;
constexpr int kTermination = 15;
// How long the control handler holds a console close while the run stops (the system ends
// the process after about five seconds).
constexpr DWORD kCloseGraceMilliseconds = 4500;

HANDLE OpenConsoleDevice(const wchar_t* name) {
  HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && !GetConsoleMode(handle, &mode)) {
    CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
  return handle;
}

// Writes the bytes to a standard handle: to a console as the characters of their UTF-8
// (WriteConsoleText); to a file or a pipe (a log, a mail) as they are.
void WriteAll(HANDLE out, std::string_view bytes) {
  if (windows::IsConsole(out)) {
    windows::WriteConsoleText(out, bytes);
    return;
  }
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put == 0) {
      return;  // nowhere to write to any more
    }
    bytes.remove_prefix(put);
  }
}

bool IsConsoleHandle(DWORD standard_handle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

// What a key record from the console's input asks for.
enum class KeyAction : std::uint8_t { None, Pause, Echo, Break, Key };

bool IsModifier(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// Ctrl+S pauses, Ctrl+P toggles the printer echo (Alt not held, as the PC's keys); a modifier
// alone or a key's release is no key.
KeyAction ActionOf(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return KeyAction::None;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  if (!key.bKeyDown || IsModifier(key.wVirtualKeyCode)) return KeyAction::None;
  const DWORD state = key.dwControlKeyState;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  const wchar_t c = key.uChar.UnicodeChar;
  if (ctrl && !alt) {
    if (key.wVirtualKeyCode == 'S' || c == 19) return KeyAction::Pause;
    if (key.wVirtualKeyCode == 'P' || c == 16) return KeyAction::Echo;
    if (key.wVirtualKeyCode == 'C' || key.wVirtualKeyCode == VK_CANCEL || c == 3) {
      return KeyAction::Break;
    }
  }
  return KeyAction::Key;
}

}  // namespace

struct WindowsConsole::State {
  HANDLE out = INVALID_HANDLE_VALUE;  // CONOUT$
  HANDLE in = INVALID_HANDLE_VALUE;   // CONIN$
  bool output_is_console = false;
  bool input_is_console = false;
  DWORD saved_output_mode = 0;
  DWORD saved_input_mode = 0;
  bool hooked = false;
  RequestFlags requests;  // noted by the control handler and the reader

  // The reader thread and what it hands to the key wait.
  std::thread reader;
  HANDLE stop_reader = nullptr;
  HANDLE run_ended = nullptr;  // set when the hook is taken out, for a console close
  std::mutex lock;
  std::condition_variable changed;
  int keys = 0;       // keys read and not yet taken by a key wait
  bool gone = false;  // the console's input failed

  // Wakes a key wait after a request was noted.
  void Notify() {
    { std::lock_guard<std::mutex> hold(lock); }
    changed.notify_all();
  }

  void Note(KeyAction action);
  void ReadInput();
  KeyWait WaitUnhooked();
};

namespace {

// The one console whose hook is in place, for the control handler, which the system calls on
// a thread of its own.
std::atomic<WindowsConsole::State*> g_hooked{nullptr};

BOOL WINAPI NoteControlEvent(DWORD event) {
  WindowsConsole::State* state = g_hooked.load(std::memory_order_acquire);
  if (state == nullptr) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      state->requests.Note(Request::Break);
      state->Notify();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      state->requests.NoteTermination(event == CTRL_CLOSE_EVENT ? kHangup : kTermination);
      state->Notify();
      // Returning ends the process: wait until the run has closed its files.
      WaitForSingleObject(state->run_ended, kCloseGraceMilliseconds);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void WindowsConsole::State::Note(KeyAction action) {
  switch (action) {
    case KeyAction::None:
      return;
    case KeyAction::Pause:
      requests.Note(Request::Pause);
      break;
    case KeyAction::Echo:
      requests.Note(Request::Echo);
      break;
    case KeyAction::Break:
      requests.Note(Request::Break);
      break;
    case KeyAction::Key: {
      std::lock_guard<std::mutex> hold(lock);
      ++keys;
      changed.notify_all();
      return;
    }
  }
  Notify();
}

void WindowsConsole::State::ReadInput() {
  const HANDLE waits[2] = {stop_reader, in};
  for (;;) {
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    INPUT_RECORD records[32];
    DWORD count = 0;
    if (!ReadConsoleInputW(in, records, 32, &count)) {
      std::lock_guard<std::mutex> hold(lock);
      gone = true;
      changed.notify_all();
      return;
    }
    for (DWORD i = 0; i < count; ++i) Note(ActionOf(records[i]));
  }
}

// The key wait before the hook is in place: Ctrl+C is an ordinary key then.
KeyWait WindowsConsole::State::WaitUnhooked() {
  DWORD mode = 0;
  if (in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) return KeyWait::Gone;
  SetConsoleMode(in, 0);
  KeyWait result = KeyWait::Gone;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(in, &record, 1, &count) || count == 0) break;
    if (ActionOf(record) != KeyAction::None) {
      result = KeyWait::Key;
      break;
    }
  }
  SetConsoleMode(in, mode);
  return result;
}

WindowsConsole::WindowsConsole() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.out = OpenConsoleDevice(L"CONOUT$");
  s.in = OpenConsoleDevice(L"CONIN$");
  s.run_ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (s.out == INVALID_HANDLE_VALUE) return;
  s.output_is_console = IsConsoleHandle(STD_OUTPUT_HANDLE);
  s.input_is_console = s.in != INVALID_HANDLE_VALUE && IsConsoleHandle(STD_INPUT_HANDLE);
  GetConsoleMode(s.out, &s.saved_output_mode);
}

WindowsConsole::~WindowsConsole() {
  RemoveKeyboardHook();
  State& s = *state_;
  if (s.out != INVALID_HANDLE_VALUE) {
    SetConsoleMode(s.out, s.saved_output_mode);
    CloseHandle(s.out);
  }
  if (s.in != INVALID_HANDLE_VALUE) CloseHandle(s.in);
  if (s.run_ended != nullptr) CloseHandle(s.run_ended);
}

bool WindowsConsole::StandardOutputIsConsole() {
  return state_->output_is_console;
}

bool WindowsConsole::StandardInputIsConsole() {
  return state_->input_is_console;
}

bool WindowsConsole::HasTerminal() {
  return state_->out != INVALID_HANDLE_VALUE;
}

bool WindowsConsole::RequestsPending() {
  return state_->requests.Pending();
}

KeyRequests WindowsConsole::TakeRequests(RequestSet kinds) {
  return state_->requests.Take(kinds);
}

void WindowsConsole::WriteStandardOutput(std::string_view bytes) {
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

void WindowsConsole::WriteStandardError(std::string_view bytes) {
  // A log of "2>&1" gets one kind of line end: CR LF, as the screen's and the report's.
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), windows::WithCrLf(bytes));
}

TerminalSize WindowsConsole::GetTerminalSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (state_->out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(state_->out, &info)) {
    return {};
  }
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

void WindowsConsole::WriteTerminal(std::string_view bytes) {
  if (state_->out != INVALID_HANDLE_VALUE) windows::DrawThroughConsoleApi(state_->out, bytes);
}

void WindowsConsole::InstallKeyboardHook() {
  State& s = *state_;
  if (s.hooked) return;
  if (s.run_ended != nullptr) ResetEvent(s.run_ended);
  g_hooked.store(&s, std::memory_order_release);
  SetConsoleCtrlHandler(NoteControlEvent, TRUE);
  if (s.in != INVALID_HANDLE_VALUE && GetConsoleMode(s.in, &s.saved_input_mode)) {
    // Ctrl+C becomes the control event; no line editing, no echo.
    SetConsoleMode(s.in, ENABLE_PROCESSED_INPUT);
    s.stop_reader = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    s.reader = std::thread([&s] { s.ReadInput(); });
  }
  s.hooked = true;
}

void WindowsConsole::RemoveKeyboardHook() {
  State& s = *state_;
  if (!s.hooked) return;
  if (s.reader.joinable()) {
    SetEvent(s.stop_reader);
    s.reader.join();
    SetConsoleMode(s.in, s.saved_input_mode);
  }
  if (s.stop_reader != nullptr) CloseHandle(s.stop_reader);
  s.stop_reader = nullptr;
  SetConsoleCtrlHandler(NoteControlEvent, FALSE);
  g_hooked.store(nullptr);
  // A console close waiting in the handler may end the process now.
  if (s.run_ended != nullptr) SetEvent(s.run_ended);
  s.hooked = false;
}

void WindowsConsole::FlushKeyboard() {
  State& s = *state_;
  if (s.in != INVALID_HANDLE_VALUE) FlushConsoleInputBuffer(s.in);
  std::lock_guard<std::mutex> hold(s.lock);
  s.keys = 0;
}

KeyWait WindowsConsole::WaitForKey() {
  State& s = *state_;
  if (s.in == INVALID_HANDLE_VALUE) return KeyWait::Gone;
  if (!s.reader.joinable()) return s.WaitUnhooked();
  std::unique_lock<std::mutex> hold(s.lock);
  s.changed.wait(hold, [&s] {
    return s.keys > 0 || s.gone || s.requests.Has(Request::Break | Request::Terminate);
  });
  if (s.keys > 0) {
    --s.keys;
    return KeyWait::Key;
  }
  if (!s.requests.Has(Request::Terminate) && s.requests.Take(Request::Break).Has(Request::Break)) {
    return KeyWait::BreakKey;
  }
  return KeyWait::Gone;
}

}  // namespace velto
