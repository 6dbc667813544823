#include "platform/windows/printer_windows.h"

#include "platform/windows/device_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

PrinterStatus StatusOf(DWORD code) {
  switch (windows::DeviceWriteFailure(code)) {
    case CriticalError::NotReady:
      return PrinterStatus::NotReady;
    case CriticalError::PrinterOutOfPaper:
      return PrinterStatus::OutOfPaper;
    default:
      return PrinterStatus::Fault;
  }
}

}  // namespace

WindowsPrinter::~WindowsPrinter() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

PrinterStatus WindowsPrinter::Write(std::string_view bytes) {
  if (handle_ == nullptr) {
    HANDLE printer = CreateFileW(L"\\\\.\\PRN", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (printer == INVALID_HANDLE_VALUE) return PrinterStatus::NotReady;
    handle_ = printer;
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    DWORD put = 0;
    const auto want = static_cast<DWORD>(bytes.size() - sent);
    if (!WriteFile(handle_, bytes.data() + sent, want, &put, nullptr)) {
      return StatusOf(GetLastError());
    }
    if (put == 0) return PrinterStatus::Fault;
    sent += put;
  }
  return PrinterStatus::Ok;
}

}  // namespace velto
