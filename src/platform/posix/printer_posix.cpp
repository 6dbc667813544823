#include "platform/posix/printer_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velto {
namespace {

// The printer as messages name it, and its device's path, the name's end.
constexpr char kPrinterName[] = "printer /dev/lp0";
constexpr const char* kPrinterDevice = kPrinterName + sizeof "printer " - 1;

PrinterStatus StatusOf(int error_number) {
  switch (error_number) {
    case EAGAIN:
    case EBUSY:
      return PrinterStatus::NotReady;
    case ENOSPC:
      return PrinterStatus::OutOfPaper;
    default:
      return PrinterStatus::Fault;
  }
}

}  // namespace

std::string_view PosixPrinter::DeviceName() const {
  return kPrinterName;
}

PosixPrinter::~PosixPrinter() {
  if (fd_ >= 0) close(fd_);
}

PrinterStatus PosixPrinter::Write(std::string_view bytes) {
  if (fd_ < 0) {
    fd_ = open(kPrinterDevice, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return PrinterStatus::NotReady;
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
    } else if (put == 0) {
      return PrinterStatus::Fault;
    } else if (errno != EINTR) {
      return StatusOf(errno);
    }
  }
  return PrinterStatus::Ok;
}

}  // namespace velto
