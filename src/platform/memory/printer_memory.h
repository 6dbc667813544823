#pragma once
// A printer for the unit tests: keeps what it was sent and answers a status the test sets.

#include <string>

#include "platform/printer.h"

namespace velto {

class MemoryPrinter : public Printer {
 public:
  // The answer of every write; the bytes are kept only when it is Ok.
  PrinterStatus status = PrinterStatus::Ok;
  // What the printer received.
  std::string bytes;
  // How many writes were made, kept or not.
  int writes = 0;
  // How messages name it.
  std::string name = "the printer";

  std::string_view DeviceName() const override { return name; }

  PrinterStatus Write(std::string_view data) override {
    ++writes;
    if (status == PrinterStatus::Ok) bytes += data;
    return status;
  }
};

}  // namespace velto
