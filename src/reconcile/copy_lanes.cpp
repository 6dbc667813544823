/*
 * Spreads numbered pieces over threads through one shared counter while the calling thread
 * alternates between poll and a timed wait. A failure on either side sets a stop flag, which a
 * lane notices when its work calls the check. The threads are joined before anything is rethrown,
 * because they use objects on the caller's stack.
 */
#include "reconcile/copy_lanes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velto {
namespace {

// How often the run's check is made while the lanes work.
constexpr std::chrono::milliseconds kLanePoll{20};

// Ends a lane when the search stops.
struct LaneStopped {};

// What the lanes share: the next piece, the stop, how many are done and the first failure.
struct Lanes {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;
  std::exception_ptr failure;
};

void RunLane(Lanes& shared, std::size_t pieces, std::size_t buffer_bytes, const LaneWork& work) {
  const LaneCheck check = [&shared] {
    if (shared.stopping) throw LaneStopped{};
  };
  std::vector<char> buffer(buffer_bytes);
  try {
    // The atomic step gives each piece to one lane: with 3 pieces the claims 0, 1 and 2 are
    // worked, and a claim of 3 or more ends its lane.
    for (std::size_t at; (at = shared.next++) < pieces;) work(at, check, buffer);
  } catch (const LaneStopped&) {
  } catch (...) {
    const std::lock_guard hold(shared.mutex);
    if (!shared.failure) shared.failure = std::current_exception();
    shared.stopping = true;
  }
  const std::lock_guard hold(shared.mutex);
  ++shared.done;
  shared.finished.notify_one();
}

}  // namespace

void RunInLanes(std::size_t lanes, std::size_t pieces, std::size_t buffer_bytes,
                const LaneWork& work, const std::function<void()>& poll) {
  Lanes shared;
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < std::min(lanes, pieces); ++k) {
    threads.emplace_back([&] { RunLane(shared, pieces, buffer_bytes, work); });
  }
  try {
    std::unique_lock hold(shared.mutex);
    while (shared.done < threads.size()) {
      // Released during poll, so that a slow poll does not hold up lanes that are finishing.
      hold.unlock();
      poll();
      hold.lock();
      shared.finished.wait_for(hold, kLanePoll, [&] { return shared.done == threads.size(); });
    }
  } catch (...) {
    shared.stopping = true;
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  for (std::thread& thread : threads) thread.join();
  if (shared.failure) std::rethrow_exception(shared.failure);
}

}  // namespace velto
