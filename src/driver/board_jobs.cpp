/*
 * Runs a board's areas on worker threads and hands their outcomes back in board order. Workers
 * claim the next index under the pool's mutex, check it unlocked and park the outcome in its slot;
 * Next empties the slots in order, and each call moves the window that lets further areas begin.
 * Stop and pause travel separately, through a flag that workers poll at their checks.
 */
#include "driver/board_jobs.h"

#include <chrono>
#include <exception>
#include <utility>

namespace velto {
namespace {

// How long the run's thread waits for an area before it serves the console again.
constexpr std::chrono::milliseconds kServeEvery{20};

}  // namespace

void BoardControl::Stop(const RunStop& stop) {
  const std::lock_guard<std::mutex> hold(mutex_);
  // The first stop wins, so the Break from the pool's destructor cannot replace an earlier signal.
  if (!stop_) stop_ = stop;
  held_ = false;
  attention_.store(true, std::memory_order_release);
  changed_.notify_all();
}

void BoardControl::Hold(bool held) {
  const std::lock_guard<std::mutex> hold(mutex_);
  held_ = held;
  // Releasing a pause must not lower the flag once a stop is set, or workers would miss it.
  attention_.store(held || stop_.has_value(), std::memory_order_release);
  changed_.notify_all();
}

void BoardControl::Serve() {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return !held_ || stop_; });
  if (stop_) throw *stop_;
}

bool AreaThreadCheck::WhileWaiting() {
  try {
    control_.Obey();
  } catch (const RunStop&) {
    NoteWaitStop(std::current_exception());
    return false;
  }
  return true;
}

AreaPool::AreaPool(PlaceMaker& places, std::size_t areas, std::size_t jobs, std::size_t waiting,
                   std::vector<bool> alone, BoardControl& control, Checker check)
    : control_(control),
      check_(std::move(check)),
      areas_(areas),
      waiting_(waiting),
      alone_(std::move(alone)),
      outcomes_(areas) {
  // All places exist before any thread starts: the threads keep references into places_, which
  // growth would invalidate.
  for (std::size_t at = 0; at < jobs && at < areas; ++at) places_.push_back(places.MakePlace());
  for (std::unique_ptr<PlacedSeams>& place : places_) {
    threads_.emplace_back([this, &place] { Work(*place); });
  }
}

AreaPool::~AreaPool() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    // Set before the stop, so that a worker whose area the stop ends finds no further area to
    // begin.
    ending_ = true;
    changed_.notify_all();
  }
  control_.Stop(RunStop{StopKind::Break, RunError{}, 0});
  for (std::thread& thread : threads_) thread.join();
}

void AreaPool::Work(PlacedSeams& place) {
  AreaThreadCheck thread_check(control_);
  AreaCheckpoint check(thread_check);
  place.file_system().SetWaitCheck(&thread_check);
  for (;;) {
    std::size_t index = 0;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [this] {
        if (ending_ || begun_ == areas_) return true;
        const bool alone = begun_ < alone_.size() && alone_[begun_];
        // With waiting_ 4 and written_ 0, areas 0 to 3 may begin; area 4 needs written_ 1, set by
        // the second call of Next.
        return begun_ < written_ + waiting_ && (!alone || begun_ == written_);
      });
      if (ending_ || begun_ == areas_) break;
      index = begun_++;
    }
    AreaOutcome outcome;
    try {
      outcome = check_(index, place, check, thread_check);
    } catch (const std::exception&) {
      outcome.fault = std::current_exception();
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    outcomes_[index] = std::move(outcome);
    changed_.notify_all();
  }
  // thread_check dies with this function, so the place must not keep its address.
  place.file_system().SetWaitCheck(nullptr);
}

std::size_t AreaPool::Begun() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return begun_;
}

AreaOutcome AreaPool::Next(const std::function<void()>& serve) {
  std::unique_lock<std::mutex> hold(mutex_);
  // The caller is done with every outcome handed over: the window moves on.
  written_ = next_;
  changed_.notify_all();
  while (!outcomes_[next_]) {
    if (changed_.wait_for(hold, kServeEvery, [this] { return outcomes_[next_].has_value(); })) {
      break;
    }
    // Unlocked because serve may call Begun, which takes the same mutex.
    hold.unlock();
    serve();
    hold.lock();
  }
  AreaOutcome outcome = std::move(*outcomes_[next_]);
  outcomes_[next_].reset();
  ++next_;
  changed_.notify_all();
  if (outcome.fault) std::rethrow_exception(outcome.fault);
  return outcome;
}

}  // namespace velto
