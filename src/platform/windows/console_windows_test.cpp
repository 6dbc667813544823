// The console on a real console: run where the process has one (tests/windows/console.sh runs
// these in a console under wine); skipped elsewhere.

#include "platform/windows/console_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/windows/file_system_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = OpenConsole(L"CONOUT$");
    in_ = OpenConsole(L"CONIN$");
    DWORD mode = 0;
    if (out_ == INVALID_HANDLE_VALUE || !GetConsoleMode(out_, &mode)) {
      GTEST_SKIP() << "no console";
    }
  }
  void TearDown() override {
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    if (in_ != INVALID_HANDLE_VALUE) CloseHandle(in_);
  }

  // The characters of a row of the console's window, from a column (both from 1).
  std::wstring Row(int row, int column, int count) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(out_, &info);
    std::wstring cells(static_cast<std::size_t>(count), L'\0');
    DWORD read = 0;
    const COORD at{static_cast<SHORT>(info.srWindow.Left + column - 1),
                   static_cast<SHORT>(info.srWindow.Top + row - 1)};
    ReadConsoleOutputCharacterW(out_, cells.data(), static_cast<DWORD>(count), at, &read);
    cells.resize(read);
    return cells;
  }

  // Puts a key press (down and up) into the console's input.
  void Type(WORD virtual_key, wchar_t character, DWORD control_keys) {
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      key.bKeyDown = i == 0;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = virtual_key;
      key.uChar.UnicodeChar = character;
      key.dwControlKeyState = control_keys;
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(in_, records, 2, &written));
  }

  // Waits (at most two seconds) until `request` is noted, and takes it.
  static bool Comes(WindowsConsole& console, Request request) {
    for (int i = 0; i < 200; ++i) {
      if (console.RequestsPending() && console.TakeRequests(request).Has(request)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  HANDLE out_ = INVALID_HANDLE_VALUE;
  HANDLE in_ = INVALID_HANDLE_VALUE;
};

TEST_F(WindowsConsoleTest, DrawsTheRenderersBytesThroughTheConsoleApi) {
  WindowsConsole console;
  ASSERT_TRUE(console.HasTerminal());
  EXPECT_GE(console.GetTerminalSize().columns, 80);
  EXPECT_GE(console.GetTerminalSize().rows, 25);
  // Clear, a text with a code page 437 glyph (U+263A) on row 3, a text in the last cell of
  // the last row, autowrap off around it, and the cursor placed last.
  console.WriteTerminal(
      "\x1b[0m\x1b[?7l\x1b[H\x1b[2J\x1b[3;5HAB\xe2\x98\xba\x1b[25;79HYZ\x1b[?7h\x1b[15;32H");
  EXPECT_EQ(Row(3, 1, 8), L"    AB\x263A ");
  EXPECT_EQ(Row(1, 1, 80), std::wstring(80, L' '));
  EXPECT_EQ(Row(25, 79, 2), L"YZ");
  EXPECT_EQ(Row(24, 1, 80), std::wstring(80, L' '));  // nothing scrolled
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out_, &info));
  EXPECT_EQ(info.dwCursorPosition.X - info.srWindow.Left, 31);
  EXPECT_EQ(info.dwCursorPosition.Y - info.srWindow.Top, 14);
  // Changed cells only, over what is there.
  console.WriteTerminal("\x1b[?7l\x1b[3;6HX\x1b[?7h");
  EXPECT_EQ(Row(3, 5, 3), L"AX\x263A");
}

TEST_F(WindowsConsoleTest, ControlEventsAndKeysSetTheRequests) {
  DWORD input_mode = 0;
  ASSERT_TRUE(GetConsoleMode(in_, &input_mode));
  WindowsConsole console;
  console.InstallKeyboardHook();

  // Ctrl+Break and Ctrl+C, as the console hands them on: a control event or a key record.
  // The console may note one Ctrl+C twice, as a control event and as a key record: both are
  // let come before the requests are cleared, so that a late one is not taken for the next key.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
  Type(VK_CANCEL, 3, LEFT_CTRL_PRESSED);
  EXPECT_TRUE(Comes(console, Request::Break));
  settle();
  console.TakeRequests(kEveryRequest);
  Type('C', 3, LEFT_CTRL_PRESSED);
  EXPECT_TRUE(Comes(console, Request::Break));
  settle();
  console.TakeRequests(kEveryRequest);
  EXPECT_FALSE(console.RequestsPending());

  Type('S', 19, LEFT_CTRL_PRESSED);
  EXPECT_TRUE(Comes(console, Request::Pause));
  Type('P', 16, RIGHT_CTRL_PRESSED);
  EXPECT_TRUE(Comes(console, Request::Echo));
  // With Alt held they are ordinary keys.
  Type('S', 0, LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED);
  EXPECT_EQ(console.WaitForKey(), KeyWait::Key);
  EXPECT_FALSE(console.TakeRequests(Request::Break).Has(Request::Break));

  // A typed key ends a key wait; keys typed before a flush do not.
  Type('A', L'a', 0);
  EXPECT_EQ(console.WaitForKey(), KeyWait::Key);
  Type('B', L'b', 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  console.FlushKeyboard();
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Type('C', 3, LEFT_CTRL_PRESSED);
  });
  EXPECT_EQ(console.WaitForKey(), KeyWait::BreakKey);
  EXPECT_FALSE(console.TakeRequests(Request::Break).Has(Request::Break)) << "the wait took it";
  later.join();

  console.RemoveKeyboardHook();
  DWORD after = 0;
  ASSERT_TRUE(GetConsoleMode(in_, &after));
  EXPECT_EQ(after, input_mode);
}

// A storm of keys from two threads while the run's thread waits for keys and takes the
// requests, as a pause's hold and the statement check do: the reader thread and the take
// meet on the atomic flags and the key queue alone. Every ordinary key ends one wait, none is
// lost or counted twice; the echo is turned over exactly as often as Ctrl+P came; the pause is
// noted; a break after the storm ends the next wait.
TEST_F(WindowsConsoleTest, AKeyStormLosesNoKeyAndNoRequest) {
  WindowsConsole console;
  console.InstallKeyboardHook();
  constexpr int kLetters = 1500;
  constexpr int kEchoKeys = 1001;  // odd: the echo ends up on
  std::thread letters([this] {
    for (int i = 0; i < kLetters; ++i) {
      Type(static_cast<WORD>('A' + i % 26), static_cast<wchar_t>(L'a' + i % 26), 0);
    }
  });
  std::thread controls([this] {
    for (int i = 0; i < kEchoKeys; ++i) {
      Type('P', 16, LEFT_CTRL_PRESSED);
      if (i % 10 == 0) Type('S', 19, RIGHT_CTRL_PRESSED);
    }
  });
  int keys = 0;
  bool echo = false;
  bool paused = false;
  const auto take = [&] {
    const KeyRequests taken = console.TakeRequests(kEveryRequest);
    if (taken.Has(Request::Echo)) echo = !echo;
    if (taken.Has(Request::Pause)) paused = true;
    EXPECT_FALSE(taken.Has(Request::Break));
  };
  while (keys < kLetters) {
    const KeyWait wait = console.WaitForKey();
    ASSERT_EQ(wait, KeyWait::Key) << "after " << keys << " keys";
    ++keys;
    if (console.RequestsPending()) take();
  }
  letters.join();
  controls.join();
  // The reader may still hold the last control keys: they come within a second.
  for (int i = 0; i < 100 && !console.RequestsPending(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  take();
  EXPECT_EQ(keys, kLetters);
  EXPECT_TRUE(echo) << "Ctrl+P came an odd number of times";
  EXPECT_TRUE(paused);
  Type('C', 3, LEFT_CTRL_PRESSED);
  EXPECT_EQ(console.WaitForKey(), KeyWait::BreakKey);
  console.RemoveKeyboardHook();
}

// A report named CON, in any directory and with any extension, is the console: what is
// written lands at the cursor.
TEST_F(WindowsConsoleTest, AReportNamedConWritesToTheConsole) {
  WindowsConsole console;
  console.WriteTerminal("\x1b[H\x1b[2J\x1b[5;1H");
  const std::unique_ptr<FileSystem> file_system_owned = MakeWindowsFileSystem();
  FileSystem& file_system = *file_system_owned;
  DosResult<OpenFile> opened =
      file_system.OpenReport("C:\\NO\\SUCH\\DIRECTORY\\con.txt", ReportOpen::Existing);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened.value->Identify().value.character_device);
  EXPECT_EQ(opened.value->WriteAt(0, std::string_view("REPORT LINE\r\n")).value, 13u);
  EXPECT_TRUE(opened.value.Close().ok());
  EXPECT_EQ(Row(5, 1, 11), L"REPORT LINE");
}

}  // namespace
}  // namespace velto
