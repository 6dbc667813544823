#pragma once
// The system facts of start-up for the unit tests, set by the test.

#include "platform/system.h"

namespace velto {

class MemorySystem : public System {
 public:
  DosVersion version{5, 0};
  StartupFault startup_fault = StartupFault::None;

  DosVersion GetVersion() override { return version; }
  StartupFault CheckRunTimeSupport() override { return startup_fault; }
};

}  // namespace velto
