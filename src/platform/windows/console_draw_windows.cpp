#include "platform/windows/console_draw_windows.h"

#include <string>
#include <vector>

#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

// The normal text attribute: light grey on black.
constexpr WORD kNormalAttribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

// One frame's bytes carried out on the console, cursor places taken in its window.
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

void DrawThroughConsoleApi(void* console_output, std::string_view bytes) {
  ApiDrawer(console_output).Draw(bytes);
}

}  // namespace velto::windows
