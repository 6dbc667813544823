#include "platform/memory/clock_memory.h"

namespace velto {

void FakeClock::SetDate(const DosDate& date) {
  const std::lock_guard lock(mutex_);
  moment_.date = date;
}

void FakeClock::SetTime(const DosTime& time) {
  const std::lock_guard lock(mutex_);
  moment_.time = time;
}

void FakeClock::SetMonotonic(std::uint64_t nanoseconds) {
  const std::lock_guard lock(mutex_);
  now_ = nanoseconds;
}

void FakeClock::SetSecondsNow(std::int64_t seconds) {
  const std::lock_guard lock(mutex_);
  seconds_ = seconds;
}

std::int64_t FakeClock::SecondsNow() {
  const std::lock_guard lock(mutex_);
  return seconds_;
}

void FakeClock::Advance(std::uint64_t nanoseconds) {
  const std::lock_guard lock(mutex_);
  now_ += nanoseconds;
}

std::uint64_t FakeClock::Now() const {
  const std::lock_guard lock(mutex_);
  return now_;
}

std::uint64_t FakeClock::MonotonicReads() const {
  const std::lock_guard lock(mutex_);
  return monotonic_reads_;
}

std::vector<std::uint64_t> FakeClock::Sleeps() const {
  const std::lock_guard lock(mutex_);
  return sleeps_;
}

LocalMoment FakeClock::LocalNow() {
  const std::lock_guard lock(mutex_);
  return moment_;
}

std::uint64_t FakeClock::MonotonicNanoseconds() {
  const std::lock_guard lock(mutex_);
  ++monotonic_reads_;
  return now_;
}

void FakeClock::Sleep(std::uint64_t nanoseconds) {
  {
    const std::lock_guard lock(mutex_);
    now_ += nanoseconds;
    sleeps_.push_back(nanoseconds);
  }
  if (on_sleep_) on_sleep_(nanoseconds);
}

}  // namespace velto
