#pragma once
// The first parallel printer, which receives the printer echo.

#include <cstdint>
#include <string_view>

namespace velto {

// How a write to the printer ended.
enum class PrinterStatus : std::uint8_t { Ok, NotReady, OutOfPaper, Fault };

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends the bytes; opened on first use.
  virtual PrinterStatus Write(std::string_view bytes) = 0;
};

}  // namespace velto
