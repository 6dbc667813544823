#pragma once
// The local date and time, the system clock, the monotonic clock and sleep; on the platform so a
// fake pause takes no time.

#include <cstdint>

#include "platform/non_copyable.h"

namespace velto {

// Get Date (2Ah), local time.
struct DosDate {
  std::uint16_t year = 1980;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
};

// Get Time (2Ch), local time.
struct DosTime {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t hundredths = 0;
};

// The local date and time of one moment, read together so that a stamp taken across midnight
// never joins one day's date to the next day's time.
struct LocalMoment {
  DosDate date;
  DosTime time;
};

class Clock : NonCopyable {
 public:
  virtual ~Clock() = default;
  // The local date and time now, in one reading of the system clock.
  virtual LocalMoment LocalNow() = 0;
  // Nanoseconds on a clock that never goes back; the base of the tick count and of the
  // screen's refresh rate.
  virtual std::uint64_t MonotonicNanoseconds() = 0;
  // The system clock in whole seconds since 1 January 1970 UTC: the run's start, which a
  // file's last change (EntryStatus::modified_seconds) is compared with.
  virtual std::int64_t SecondsNow() = 0;
  // Blocks for about this long; may return early (a signal), the caller measures again.
  virtual void Sleep(std::uint64_t nanoseconds) = 0;
};

}  // namespace velto
