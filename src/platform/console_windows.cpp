#include "platform/console_windows.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text_windows.h"
#include "platform/win32_windows.h"

namespace velto {
namespace {

// The exit signals of the POSIX build, so that both builds end alike: closing the console is
// a hangup, logging off or shutting down a termination.
constexpr int kHangup = 1;
constexpr int kTermination = 15;
// How long the control handler holds a console close while the run stops (the system ends
// the process after about five seconds).
constexpr DWORD kCloseGraceMilliseconds = 4500;
// The normal text attribute: light grey on black.
constexpr WORD kNormalAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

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

// Carries out the renderer's VT bytes through the console API: CSI H (place the cursor),
// CSI 2 J (clear), CSI m (normal attribute), CSI ? 7 l / h (autowrap off / on); the text
// between them is UTF-8.
class ApiDrawer {
 public:
  explicit ApiDrawer(HANDLE out) : out_(out) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out_, &info)) window_ = info.srWindow;
  }

  void Draw(std::string_view bytes) {
    std::size_t text_start = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (bytes[at] != '\x1b' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
        ++at;
        continue;
      }
      WriteText(bytes.substr(text_start, at - text_start));
      at = Control(bytes, at + 2);
      text_start = at;
    }
    WriteText(bytes.substr(text_start));
  }

 private:
  void WriteText(std::string_view text) {
    if (text.empty()) return;
    const std::wstring wide = windows::Widen(text);
    DWORD written = 0;
    WriteConsoleW(out_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }

  // Reads one control sequence from `at` (behind its CSI), carries it out, and returns where
  // the text goes on.
  std::size_t Control(std::string_view bytes, std::size_t at) {
    const bool private_mode = at < bytes.size() && bytes[at] == '?';
    if (private_mode) ++at;
    std::vector<int> numbers(1, 0);
    for (; at < bytes.size(); ++at) {
      const char c = bytes[at];
      if (c >= '0' && c <= '9') {
        numbers.back() = numbers.back() * 10 + (c - '0');
      } else if (c == ';') {
        numbers.push_back(0);
      } else {
        Apply(c, private_mode, numbers);
        return at + 1;
      }
    }
    return at;
  }

  void Apply(char command, bool private_mode, const std::vector<int>& numbers) {
    if (private_mode) {
      if (numbers[0] == 7 && (command == 'l' || command == 'h')) SetAutowrap(command == 'h');
      return;
    }
    switch (command) {
      case 'H': {
        const int row = numbers[0] > 0 ? numbers[0] : 1;
        const int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
        SetConsoleCursorPosition(out_, {static_cast<SHORT>(window_.Left + column - 1),
                                        static_cast<SHORT>(window_.Top + row - 1)});
        break;
      }
      case 'J':
        if (numbers[0] == 2) Clear();
        break;
      case 'm':
        SetConsoleTextAttribute(out_, kNormalAttribute);
        break;
      default:
        break;
    }
  }

  void Clear() {
    const auto width = static_cast<DWORD>(window_.Right - window_.Left + 1);
    for (SHORT row = window_.Top; row <= window_.Bottom; ++row) {
      DWORD done = 0;
      const COORD start{window_.Left, row};
      FillConsoleOutputCharacterW(out_, L' ', width, start, &done);
      FillConsoleOutputAttribute(out_, kNormalAttribute, width, start, &done);
    }
  }

  void SetAutowrap(bool on) {
    DWORD mode = 0;
    if (!GetConsoleMode(out_, &mode)) return;
    mode = on ? (mode | ENABLE_WRAP_AT_EOL_OUTPUT) : (mode & ~DWORD{ENABLE_WRAP_AT_EOL_OUTPUT});
    SetConsoleMode(out_, mode);
  }

  HANDLE out_;
  SMALL_RECT window_{0, 0, 79, 24};
};

}  // namespace

struct WindowsConsole::State {
  HANDLE out = INVALID_HANDLE_VALUE;  // CONOUT$
  HANDLE in = INVALID_HANDLE_VALUE;   // CONIN$
  bool output_is_console = false;
  bool input_is_console = false;
  DWORD saved_output_mode = 0;
  DWORD saved_input_mode = 0;
  bool hooked = false;
  KeyRequests requests;

  // The reader thread and what it hands to the key wait.
  std::thread reader;
  HANDLE stop_reader = nullptr;
  HANDLE run_ended = nullptr;  // set when the hook is taken out, for a console close
  std::mutex lock;
  std::condition_variable changed;
  int keys = 0;       // keys read and not yet taken by a key wait
  bool gone = false;  // the console's input failed

  // Wakes a key wait after a flag was set.
  void Notify() {
    { std::lock_guard<std::mutex> hold(lock); }
    changed.notify_all();
  }

  void Note(KeyAction action);
  void ReadInput();
  KeyWait WaitUnhooked();
};

namespace {

// The one console whose hook is in place, for the control handler.
WindowsConsole::State* volatile g_hooked = nullptr;

BOOL WINAPI NoteControlEvent(DWORD event) {
  WindowsConsole::State* state = g_hooked;
  if (state == nullptr) return FALSE;
  KeyRequests& requests = state->requests;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      requests.break_key = 1;
      requests.pending = 1;
      state->Notify();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      requests.terminate = event == CTRL_CLOSE_EVENT ? kHangup : kTermination;
      requests.pending = 1;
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
      requests.pause_key = 1;
      break;
    case KeyAction::Echo:
      requests.echo_key = 1;
      break;
    case KeyAction::Break:
      requests.break_key = 1;
      break;
    case KeyAction::Key: {
      std::lock_guard<std::mutex> hold(lock);
      ++keys;
      changed.notify_all();
      return;
    }
  }
  requests.pending = 1;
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

KeyRequests& WindowsConsole::Requests() {
  return state_->requests;
}

void WindowsConsole::WriteStandardOutput(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put == 0) {
      return;  // nowhere to write to any more
    }
    bytes.remove_prefix(put);
  }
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
  if (state_->out != INVALID_HANDLE_VALUE) ApiDrawer(state_->out).Draw(bytes);
}

void WindowsConsole::InstallKeyboardHook() {
  State& s = *state_;
  if (s.hooked) return;
  if (s.run_ended != nullptr) ResetEvent(s.run_ended);
  g_hooked = &s;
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
  g_hooked = nullptr;
  if (s.run_ended != nullptr)
    SetEvent(s.run_ended);  // a console close waiting in the handler may end the process now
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
    return s.keys > 0 || s.gone || s.requests.break_key != 0 || s.requests.terminate != 0;
  });
  if (s.keys > 0) {
    --s.keys;
    return KeyWait::Key;
  }
  if (s.requests.break_key != 0 && s.requests.terminate == 0) {
    s.requests.break_key = 0;
    return KeyWait::BreakKey;
  }
  return KeyWait::Gone;
}

}  // namespace velto
