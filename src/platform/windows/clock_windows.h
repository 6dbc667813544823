#pragma once
// The system clock in local time, the performance counter as the monotonic clock, and a
// waitable timer to sleep on.

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace velto {

class WindowsClock : public Clock {
 public:
  WindowsClock();
  ~WindowsClock() override;

  // One GetLocalTime.
  LocalMoment LocalNow() override;
  std::uint64_t MonotonicNanoseconds() override;
  std::int64_t SecondsNow() override;
  // Sleeps the whole time on a high-resolution timer where the system has one and no other
  // thread is sleeping on it (Sleep's milliseconds otherwise); the console-control keys are
  // noted meanwhile and acted on after.
  void Sleep(std::uint64_t nanoseconds) override;

 private:
  void* timer_ = nullptr;         // HANDLE of the waitable timer, null when there is none
  std::atomic_flag timer_taken_;  // set while a thread sleeps on the timer
  std::uint64_t counts_per_second_ = 1;
};

}  // namespace velto
