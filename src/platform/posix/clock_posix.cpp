#include "platform/posix/clock_posix.h"

#include <time.h>

namespace velto {
LocalMoment PosixClock::LocalNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) is shown as the last second of its minute.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return {{static_cast<std::uint16_t>(local.tm_year + 1900),
           static_cast<std::uint8_t>(local.tm_mon + 1), static_cast<std::uint8_t>(local.tm_mday)},
          {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
           static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(now.tv_nsec / 10000000)}};
}

std::uint64_t PosixClock::MonotonicNanoseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

std::int64_t PosixClock::SecondsNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec);
}

void PosixClock::Sleep(std::uint64_t nanoseconds) {
  struct timespec wait {};
  wait.tv_sec = static_cast<time_t>(nanoseconds / 1000000000u);
  wait.tv_nsec = static_cast<long>(nanoseconds % 1000000000u);
  nanosleep(&wait, nullptr);
}

}  // namespace velto
