#include "platform/windows/device_windows.h"

#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {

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
