#include "driver/board_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

// While the first area is held, the others finish and wait; no area beyond the window is
// begun until the first is handed over, so the outcomes waiting stay bounded.
TEST(AreaPool, BeginsNoAreaBeyondTheWindowWhileTheFirstIsHeld) {
  MemoryPlatform memory;
  constexpr std::size_t kAreas = 12;
  constexpr std::size_t kWindow = 4;
  BoardControl control;
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t finished_others = 0;
  bool first_done = false;
  std::atomic<int> begun_too_soon = 0;
  AreaPool pool(memory.places, kAreas, 3, kWindow, {}, control,
                [&](std::size_t index, PlacedSeams&, AreaCheckpoint&, WaitCheck&) {
                  AreaOutcome outcome;
                  outcome.blocks = std::to_string(index);
                  std::unique_lock<std::mutex> hold(mutex);
                  if (index == 0) {
                    // Held until the areas the window allows are done.
                    changed.wait(hold, [&] { return finished_others >= kWindow - 1; });
                    first_done = true;
                  } else {
                    if (index >= kWindow && !first_done) ++begun_too_soon;
                    ++finished_others;
                    changed.notify_all();
                  }
                  return outcome;
                });
  for (std::size_t at = 0; at < kAreas; ++at) {
    EXPECT_EQ(pool.Next([] {}).blocks, std::to_string(at));
  }
  EXPECT_EQ(begun_too_soon, 0);
  EXPECT_EQ(memory.places.PlacesMade(), 3);
}

// The outcome the run's thread holds (its blocks being written) counts in the window until it
// asks for the next: an area is begun only while the window holds it with that one.
TEST(AreaPool, TheOutcomeBeingWrittenCountsInTheWindow) {
  MemoryPlatform memory;
  constexpr std::size_t kAreas = 24;
  constexpr std::size_t kWindow = 3;
  BoardControl control;
  std::atomic<std::size_t> asked{0};  // the calls of Next begun
  std::atomic<int> beyond = 0;
  AreaPool pool(memory.places, kAreas, 6, kWindow, {}, control,
                [&](std::size_t index, PlacedSeams&, AreaCheckpoint&, WaitCheck&) {
                  // Done with every outcome before the last call's: asked - 1 of them.
                  const std::size_t done = asked.load() == 0 ? 0 : asked.load() - 1;
                  if (index >= done + kWindow) ++beyond;
                  return AreaOutcome{};
                });
  for (std::size_t at = 0; at < kAreas; ++at) {
    ++asked;
    pool.Next([] {});
    // The outcome handed over is being written: the threads are idle meanwhile.
    for (int spin = 0; spin < 20000; ++spin) {
      if (pool.Begun() == kAreas) break;
    }
  }
  EXPECT_EQ(beyond, 0);
}

// A stop the run's thread gives reaches every area's next check: the areas still to come
// end with it, and the pool's end waits for its threads.
TEST(AreaPool, AStopReachesEveryAreasNextCheck) {
  MemoryPlatform memory;
  BoardControl control;
  std::atomic<int> stopped = 0;
  {
    AreaPool pool(memory.places, 6, 2, 3, {}, control,
                  [&](std::size_t index, PlacedSeams&, AreaCheckpoint& check, WaitCheck& wait) {
                    AreaOutcome outcome;
                    if (index == 0) return outcome;
                    try {
                      // Held at its checks until the stop comes.
                      for (;;) {
                        check.Before(Statement::FindNext);
                        if (!wait.WhileWaiting()) RaiseWaitStop();
                      }
                    } catch (const RunStop& stop) {
                      outcome.stop = stop;
                      ++stopped;
                    }
                    return outcome;
                  });
    EXPECT_FALSE(pool.Next([] {}).stop);
    control.Stop(RunStop{StopKind::Signal, RunError{}, 15});
    const AreaOutcome second = pool.Next([] {});
    ASSERT_TRUE(second.stop);
    EXPECT_EQ(second.stop->kind, StopKind::Signal);
  }
  EXPECT_GE(stopped, 1);
}

}  // namespace
}  // namespace velto
