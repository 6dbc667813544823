#pragma once
// The areas of a board run checked at once: up to N threads, each on a place of its own, their
// outcomes handed to the run's own thread in the board file's order; the stop and the pause
// that thread serves obeyed by every area's thread.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dosservice/run_stop.h"
#include "driver/area_check.h"
#include "platform/place_maker.h"

namespace velto {

// The requests of the whole run: the run's thread sets them, every area's thread obeys them at
// its statement checks and waits.
class BoardControl {
 public:
  // Every area's next check throws `stop` (a break, a signal, the run's own failure).
  void Stop(const RunStop& stop);
  // Holds every area at its next check, or lets them go on.
  void Hold(bool held);
  // On an area's thread: nothing when nothing is asked (one flag read); else waits while
  // held, and throws the stop.
  void Obey() {
    if (attention_.load(std::memory_order_acquire)) Serve();
  }

 private:
  void Serve();

  std::atomic<bool> attention_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::optional<RunStop> stop_;
};

// The statement check and the wait check of an area's thread: the run's stop and pause.
class AreaThreadCheck : public StatementCheck, public WaitCheck {
 public:
  explicit AreaThreadCheck(BoardControl& control) : control_(control) {}
  void Before(Statement /*statement*/) override { control_.Obey(); }
  // A wait on outside input ends once the run stops: the stop is noted for Checked to throw.
  bool WhileWaiting() override;

 private:
  BoardControl& control_;
};

// Areas checked on threads of their own, handed over in order.
class AreaPool {
 public:
  // Checks area `index` on the thread's place with its checks.
  using Checker = std::function<AreaOutcome(std::size_t index, PlacedSeams& place,
                                            AreaCheckpoint& check, WaitCheck& wait)>;
  // At most `jobs` threads; an area is begun only while fewer than `waiting` areas stand
  // between it and the first whose outcome the caller may still hold (the last handed over,
  // until the next call of Next), so that the outcomes in memory, the one being written
  // included, are those of at most `waiting` areas.
  // An area `alone` marks (none when empty) is begun only once every area before it is
  // written.
  AreaPool(PlaceMaker& places, std::size_t areas, std::size_t jobs, std::size_t waiting,
           std::vector<bool> alone, BoardControl& control, Checker check);
  // Stops the areas still going (a break or failure of the run) and waits for their threads.
  ~AreaPool();
  AreaPool(const AreaPool&) = delete;
  AreaPool& operator=(const AreaPool&) = delete;

  // The outcome of the next area in order, once it is there; `serve` is called now and then
  // meanwhile, on this thread (the console's requests), and may throw. The call tells that
  // the caller is done with the outcome it had before.
  AreaOutcome Next(const std::function<void()>& serve);
  // The areas handed to a thread so far.
  std::size_t Begun();

 private:
  void Work(PlacedSeams& place);

  BoardControl& control_;
  Checker check_;
  std::size_t areas_;
  std::size_t waiting_;
  std::vector<bool> alone_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<AreaOutcome>> outcomes_;
  std::size_t begun_ = 0;    // the areas handed to a thread
  std::size_t next_ = 0;     // the next area to hand over
  std::size_t written_ = 0;  // the areas the caller is done with
  bool ending_ = false;      // no area is begun any more
  std::vector<std::unique_ptr<PlacedSeams>> places_;
  std::vector<std::thread> threads_;
};

}  // namespace velto
