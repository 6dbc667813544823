#pragma once
// What the start-up asks of the system: this build answers DOS 5.0 with its run-time support
// in place.

#include "platform/system.h"

namespace velto {

class WindowsSystem : public System {
 public:
  DosVersion GetVersion() override { return {5, 0}; }
  StartupFault CheckRunTimeSupport() override { return StartupFault::None; }
};

}  // namespace velto
