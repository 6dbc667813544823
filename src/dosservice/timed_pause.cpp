#include "dosservice/timed_pause.h"

namespace velto {
namespace {

// The BIOS timer runs at 1193182 Hz and counts a tick every 65536 of its periods.
constexpr std::uint64_t kTimerHertz = 1'193'182;
constexpr std::uint64_t kPeriodsPerTick = 65'536;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
// A nominal second of the pause.
constexpr std::uint64_t kTicksPerSecond = 18;

// floor(ns * 1193182 / (65536 * 10^9)), by whole seconds and the rest so nothing overflows.
std::uint64_t TicksAt(std::uint64_t nanoseconds) {
  const std::uint64_t seconds = nanoseconds / kNanosecondsPerSecond;
  const std::uint64_t rest = nanoseconds % kNanosecondsPerSecond;
  const std::uint64_t periods = seconds * kTimerHertz + rest * kTimerHertz / kNanosecondsPerSecond;
  return periods / kPeriodsPerTick;
}

// The first nanosecond at which the count reaches `tick`: ceil(tick * 65536 * 10^9 / 1193182).
std::uint64_t NanosecondsAtTick(std::uint64_t tick) {
  const std::uint64_t periods = tick * kPeriodsPerTick;
  const std::uint64_t seconds = periods / kTimerHertz;
  const std::uint64_t rest = periods % kTimerHertz;
  return seconds * kNanosecondsPerSecond +
         (rest * kNanosecondsPerSecond + kTimerHertz - 1) / kTimerHertz;
}

}  // namespace

std::uint64_t TickCount(Clock& clock) {
  return TicksAt(clock.MonotonicNanoseconds());
}

void PauseSeconds(Clock& clock, std::uint16_t seconds, const std::function<void()>& woken) {
  if (seconds == 0) return;
  const std::uint64_t end_tick = TickCount(clock) + kTicksPerSecond * seconds;
  const std::uint64_t end = NanosecondsAtTick(end_tick);
  // A sleep may end early: measure again and sleep the rest.
  for (std::uint64_t now = clock.MonotonicNanoseconds(); now < end;
       now = clock.MonotonicNanoseconds()) {
    clock.Sleep(end - now);
    if (woken) woken();
  }
}

}  // namespace velto
