#pragma once
// Holds the run still for n nominal seconds of 18 BIOS ticks each.

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace velto {

// The BIOS tick count derived from the monotonic clock: 1193182 / 65536 ticks a second.
std::uint64_t TickCount(Clock& clock);

// Waits 18 x n ticks; n = 0 returns without reading the clock.
// Sleeps rather than spins. `woken`, when given, runs after every sleep, before the clock is
// read again: a sleep a signal ended early lets the caller serve it (a stop, a resize).
void PauseSeconds(Clock& clock, std::uint16_t n, const std::function<void()>& woken = nullptr);

}  // namespace velto
