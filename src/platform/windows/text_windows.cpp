#include "platform/windows/text_windows.h"

#include "platform/windows/win32_windows.h"

namespace velto::windows {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

bool IsConsole(void* handle) {
  DWORD mode = 0;
  return GetConsoleMode(static_cast<HANDLE>(handle), &mode) != 0;
}

bool WriteConsoleText(void* console, std::string_view utf8) {
  const std::wstring wide = Widen(utf8);
  std::wstring_view rest(wide);
  while (!rest.empty()) {
    DWORD put = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(console), rest.data(), static_cast<DWORD>(rest.size()),
                       &put, nullptr) ||
        put == 0) {
      return false;
    }
    rest.remove_prefix(put);
  }
  return true;
}

std::string WithCrLf(std::string_view text) {
  std::string ended;
  ended.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ended += '\r';
    ended += text[i];
  }
  return ended;
}

}  // namespace velto::windows
