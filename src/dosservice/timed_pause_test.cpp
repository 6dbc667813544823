#include "dosservice/timed_pause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/clock_memory.h"

namespace velto {
namespace {

// The tick count a clock standing at `nanoseconds` reads.
std::uint64_t TicksAt(std::uint64_t nanoseconds) {
  FakeClock clock;
  clock.SetMonotonic(nanoseconds);
  return TickCount(clock);
}

TEST(TickCountTest, CountsBiosTicksOfTheMonotonicClock) {
  const struct {
    std::uint64_t nanoseconds;
    std::uint64_t ticks;
  } cases[] = {
      {0, 0},
      {54'925'401, 0},  // a tick is 65536 / 1193182 s
      {54'925'402, 1},
      {1'000'000'000, 18},
      {3'600'000'000'000, 65'543},
      {86'400'000'000'000, 1'573'042},
      {9'000'000'000'000'000'000u, 163'858'612'060},
      {18'446'744'073'709'551'615u, 335'850'875'661},  // no overflow on the way
  };
  for (const auto& test_case : cases) {
    EXPECT_EQ(TicksAt(test_case.nanoseconds), test_case.ticks) << test_case.nanoseconds;
  }
}

TEST(PauseSecondsTest, WaitsEighteenTicksASecondAndNoLonger) {
  const std::int16_t counts[] = {1, 2, 3, 100, -1};  // -1 is 65535 seconds
  const std::uint64_t starts[] = {0, 54'925'401, 777'777'777'777, 9'000'000'000'000'000'000u};
  for (const std::int16_t n : counts) {
    for (const std::uint64_t start : starts) {
      SCOPED_TRACE("n " + std::to_string(n) + " from " + std::to_string(start));
      FakeClock clock;
      clock.SetMonotonic(start);
      const std::uint64_t start_tick = TickCount(clock);
      PauseSeconds(clock, n);
      const std::uint64_t ticks = 18u * static_cast<std::uint16_t>(n);
      EXPECT_EQ(TicksAt(clock.Now()) - start_tick, ticks);
      EXPECT_EQ(TicksAt(clock.Now() - 1) - start_tick, ticks - 1);  // not a nanosecond more
      EXPECT_EQ(clock.Sleeps().size(), 1u);                         // slept, not spun
    }
  }
}

TEST(PauseSecondsTest, TheLongestPauseIsAboutEighteenHours) {
  FakeClock clock;
  const std::int16_t n = -1;
  PauseSeconds(clock, n);
  EXPECT_EQ(TickCount(clock), 1'179'630u);
}

TEST(PauseSecondsTest, ZeroReturnsWithoutReadingTheClock) {
  FakeClock clock;
  PauseSeconds(clock, 0);
  EXPECT_EQ(clock.MonotonicReads(), 0u);
  EXPECT_TRUE(clock.Sleeps().empty());
}

TEST(PauseSecondsTest, AnEarlyWakeIsServedAndSleepsTheRest) {
  FakeClock clock;
  clock.SetMonotonic(5'000'000'000);
  bool first = true;
  // The first sleep ends after a quarter of its length, as a signal would end it.
  clock.OnSleep([&](std::uint64_t nanoseconds) {
    if (first) clock.SetMonotonic(clock.Now() - nanoseconds + nanoseconds / 4);
    first = false;
  });
  const std::uint64_t start_tick = TickCount(clock);
  std::vector<std::size_t> woken_after;  // the sleeps made when `woken` ran
  PauseSeconds(clock, 2, [&] { woken_after.push_back(clock.Sleeps().size()); });
  EXPECT_EQ(TickCount(clock) - start_tick, 36u);
  EXPECT_EQ(clock.Sleeps().size(), 2u);
  EXPECT_EQ(woken_after, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace velto
