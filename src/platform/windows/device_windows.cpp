#include "platform/windows/device_windows.h"

#include <array>

#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {

std::string DosDeviceName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  name = name.substr(0, name.find('.'));  // the extension does not count
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kPlain) {
    if (upper == device) return upper;
  }
  const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"));
  if (numbered && upper[3] >= '1' && upper[3] <= '9') return upper;
  return {};
}

std::wstring DeviceOpenName(std::string_view device) {
  if (device == "CON") return L"CONOUT$";
  return L"\\\\.\\" + Widen(device);
}

CriticalError DeviceWriteFailure(std::uint32_t code) {
  switch (code) {
    case ERROR_NOT_READY:
    case ERROR_BUSY:
    case ERROR_SHARING_VIOLATION:
      return CriticalError::NotReady;
    case ERROR_OUT_OF_PAPER:
      return CriticalError::PrinterOutOfPaper;
    default:
      return CriticalError::WriteFault;
  }
}

}  // namespace velto::windows
