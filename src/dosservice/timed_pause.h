#pragma once
// Holds the run still for n nominal seconds of 18 BIOS ticks each.

#include <cstdint>

#include "platform/clock.h"

namespace velto {

// The BIOS tick count derived from the monotonic clock: 1193182 / 65536 ticks a second.
std::uint64_t TickCount(Clock& clock);

// Waits 18 x n ticks; n = 0 returns without reading the clock.
// Sleeps rather than spins.
void PauseSeconds(Clock& clock, std::uint16_t n);

}  // namespace velto
