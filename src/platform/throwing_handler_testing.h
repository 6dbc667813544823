#pragma once
// For tests: a critical-error handler that throws the device failure, so a test sees it where
// the run would stop.

#include "platform/dos_types.h"

namespace velto {

// What ThrowingHandler throws.
struct CriticalSeen {
  CriticalFault fault;
};

class ThrowingHandler : public CriticalErrorHandler {
 public:
  [[noreturn]] void OnCriticalError(const CriticalFault& fault) override {
    throw CriticalSeen{fault};
  }
};

}  // namespace velto
