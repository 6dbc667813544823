#include "platform/memory/clock_memory.h"

namespace velto {

std::uint64_t FakeClock::MonotonicNanoseconds() {
  ++monotonic_reads_;
  return now_;
}

void FakeClock::Sleep(std::uint64_t nanoseconds) {
  now_ += nanoseconds;
  sleeps_.push_back(nanoseconds);
  if (on_sleep_) on_sleep_(nanoseconds);
}

}  // namespace velto
