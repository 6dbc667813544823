#pragma once
// The first parallel printer, which receives the printer echo.

#include <cstdint>
#include <string_view>

#include "platform/non_copyable.h"

namespace velto {

// How a write to the printer ended.
enum class PrinterStatus : std::uint8_t { Ok, NotReady, OutOfPaper, Fault };

class Printer : NonCopyable {
 public:
  virtual ~Printer() = default;
  // Sends the bytes; opened on first use.
  virtual PrinterStatus Write(std::string_view bytes) = 0;
  // The device the bytes go to as a message names it, its name once ("printer /dev/lp0",
  // "PRN").
  virtual std::string_view DeviceName() const { return "the printer"; }
};

}  // namespace velto
