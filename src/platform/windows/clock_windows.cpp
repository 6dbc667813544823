#include "platform/windows/clock_windows.h"

#include "platform/windows/dos_time_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {

WindowsClock::WindowsClock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);  // never fails on a system since XP
  counts_per_second_ = static_cast<std::uint64_t>(frequency.QuadPart);
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kCreateWaitableTimerHighResolution,
                                  TIMER_ALL_ACCESS);
  if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
}

WindowsClock::~WindowsClock() {
  if (timer_ != nullptr) CloseHandle(timer_);
}

LocalMoment WindowsClock::LocalNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {
      {now.wYear, static_cast<std::uint8_t>(now.wMonth), static_cast<std::uint8_t>(now.wDay)},
      {static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
       static_cast<std::uint8_t>(now.wSecond), static_cast<std::uint8_t>(now.wMilliseconds / 10)}};
}

std::uint64_t WindowsClock::MonotonicNanoseconds() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  const auto counts = static_cast<std::uint64_t>(count.QuadPart);
  // Whole seconds and the rest apart, so the product cannot overflow.
  return counts / counts_per_second_ * 1000000000u +
         counts % counts_per_second_ * 1000000000u / counts_per_second_;
}

std::int64_t WindowsClock::SecondsNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return windows::SecondsOfFileTime(static_cast<std::uint64_t>(now.dwHighDateTime) << 32 |
                                    now.dwLowDateTime);
}

void WindowsClock::Sleep(std::uint64_t nanoseconds) {
  // One timer: a second thread that would set it while another waits on it sleeps apart.
  if (timer_ != nullptr && !timer_taken_.test_and_set(std::memory_order_acquire)) {
    LARGE_INTEGER due;
    // Negative: relative, in units of 100 ns.
    due.QuadPart = -static_cast<LONGLONG>((nanoseconds + 99) / 100);
    const bool set = SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
    if (set) WaitForSingleObject(timer_, INFINITE);
    timer_taken_.clear(std::memory_order_release);
    if (set) return;
  }
  ::Sleep(static_cast<DWORD>((nanoseconds + 999999) / 1000000));
}

}  // namespace velto
