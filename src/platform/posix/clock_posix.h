#pragma once
// The system clock in local time, the monotonic clock, and nanosleep.

#include <cstdint>

#include "platform/clock.h"

namespace velto {

class PosixClock : public Clock {
 public:
  // One clock_gettime and one localtime_r.
  LocalMoment LocalNow() override;
  std::uint64_t MonotonicNanoseconds() override;
  std::int64_t SecondsNow() override;
  // One nanosleep: a signal (a console-control key) ends it early.
  void Sleep(std::uint64_t nanoseconds) override;
};

}  // namespace velto
