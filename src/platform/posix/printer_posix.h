#pragma once
// The first parallel printer as /dev/lp0.

#include <string_view>

#include "platform/printer.h"

namespace velto {

class PosixPrinter : public Printer {
 public:
  ~PosixPrinter() override;

  // Opens the printer on first use, without waiting: a printer that cannot be opened or is
  // busy is NotReady, one that reports no space is OutOfPaper, any other failure a Fault.
  PrinterStatus Write(std::string_view bytes) override;
  std::string_view DeviceName() const override;

 private:
  int fd_ = -1;
};

}  // namespace velto
