#include "platform/windows/full_path_windows.h"

#include "platform/windows/win32_windows.h"

namespace velto::windows {

std::wstring FullPath(const std::wstring& path) {
  // The length asked for includes the terminating zero; a second try with that room fits,
  // unless the current directory grew in between: then a few more.
  std::wstring full(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return {};
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
  return {};
}

}  // namespace velto::windows
