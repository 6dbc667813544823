#pragma once
// The first parallel printer as the device PRN.

#include <string_view>

#include "platform/printer.h"

namespace velto {

class WindowsPrinter : public Printer {
 public:
  ~WindowsPrinter() override;

  // Opens PRN on first use: a printer that cannot be opened or is busy is NotReady, one out
  // of paper OutOfPaper, any other failure a Fault, as in the POSIX build.
  PrinterStatus Write(std::string_view bytes) override;
  // PRN, as Windows users name it.
  std::string_view DeviceName() const override { return "PRN"; }

 private:
  void* handle_ = nullptr;  // HANDLE of PRN, null until opened
};

}  // namespace velto
