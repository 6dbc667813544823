#pragma once
// What the start-up asks of the system before the run's first statement.

#include <cstdint>

namespace velto {

// Get Version (30h).
struct DosVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
};

// A start-up failure of the run-time support.
enum class StartupFault : std::uint8_t {
  None,
  FloatingPointNotLoaded,
  OutOfMemory,
  MemoryArenaError,
  FarHeapCorrupt,
};

class System {
 public:
  virtual ~System() = default;
  virtual DosVersion GetVersion() = 0;
  virtual StartupFault CheckRunTimeSupport() = 0;
};

}  // namespace velto
