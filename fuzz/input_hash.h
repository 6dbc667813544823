#pragma once
// A fixed hash of the input, from which a check picks its buffer sizes and insertion points, so
// that every input always takes the same choices (a found input replays exactly).

#include <cstdint>
#include <string_view>

namespace velto::fuzz {

// FNV-1a over the bytes.
inline std::uint64_t InputHash(std::string_view bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// The next of a sequence of choices drawn from the hash (splitmix64).
inline std::uint64_t NextChoice(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace velto::fuzz
