#pragma once
// A clock for the unit tests: the date and time stand where the test puts them, and the
// monotonic clock moves only when the program sleeps or the test advances it. One clock serves
// every place of a platform: its calls may come from several threads at once.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace velto {

class FakeClock : public Clock {
 public:
  // --- Set-up. ---
  void SetDate(const DosDate& date);
  void SetTime(const DosTime& time);
  // Puts the monotonic clock at this many nanoseconds.
  void SetMonotonic(std::uint64_t nanoseconds);
  // Puts the system clock at this many seconds since 1970 (0 unless set).
  void SetSecondsNow(std::int64_t seconds);
  // Moves the monotonic clock on, as time passing outside a sleep.
  void Advance(std::uint64_t nanoseconds);
  // Called at every sleep, after the clock has moved (a test sets key requests here), on the
  // sleeping thread and without the clock's lock; set before the run.
  void OnSleep(std::function<void(std::uint64_t)> hook) { on_sleep_ = std::move(hook); }

  // --- What was done. ---
  std::uint64_t Now() const;
  // How often MonotonicNanoseconds was read.
  std::uint64_t MonotonicReads() const;
  // The length of every sleep, in order.
  std::vector<std::uint64_t> Sleeps() const;

  // --- Clock. ---
  // The date and time set, taken together under the lock.
  LocalMoment LocalNow() override;
  std::uint64_t MonotonicNanoseconds() override;
  std::int64_t SecondsNow() override;
  // Takes no time: the monotonic clock jumps by the full length.
  void Sleep(std::uint64_t nanoseconds) override;

 private:
  mutable std::mutex mutex_;  // held by every call but the sleep's hook
  LocalMoment moment_;
  std::uint64_t now_ = 0;
  std::int64_t seconds_ = 0;
  std::uint64_t monotonic_reads_ = 0;
  std::vector<std::uint64_t> sleeps_;
  std::function<void(std::uint64_t)> on_sleep_;
};

}  // namespace velto
