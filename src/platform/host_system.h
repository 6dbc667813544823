#pragma once
// The system a build runs on, for the few texts that speak of the system's own ways: the usage
// text's paths, where the manual is, how a run ends by the system's hand.

#include <cstdint>

namespace velto {

enum class HostSystem : std::uint8_t { Posix, Windows };

}  // namespace velto
