#pragma once
// Texts read a machine word of eight bytes at a time, for the hot loops over names and
// listing items: the words of a text, its last eight bytes as one word overlapping the one
// before (no byte read alone, none read beyond the text), and the zero-byte test.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velto {

// A word with each of its eight bytes 1, and with each byte's high bit alone.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

// The eight bytes from `at` on as one word, in the machine's byte order.
inline std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit of each byte of `word` that equals `byte`, by the zero-byte test: exact up to
// the first such byte of the lowest address on a little-endian machine (a byte above it may
// show as one too), so that the word holds one when the answer is not 0.
constexpr std::uint64_t BytesEqualTo(std::uint64_t word, unsigned char byte) {
  const std::uint64_t differs = word ^ (kEachByte * byte);
  return (differs - kEachByte) & ~differs & kHighBits;
}

// The offset of the first word of a text of `size` bytes for which `keeps(at)` is false, or
// `size` when it holds for every word: the words at 0, 8, 16, ... and, when `size` is no
// multiple of eight, the last eight bytes at `size - 8`, overlapping the word before. That
// call is the last, and the only one where `at + 8 == size`. A text shorter than eight bytes
// has no word to keep: 0, asking nothing.
template <typename Keeps>
constexpr std::size_t FirstWordNotKept(std::size_t size, Keeps&& keeps) {
  if (size < 8) return 0;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    if (!keeps(at)) return at;
  }
  return at == size || keeps(size - 8) ? size : size - 8;
}

}  // namespace velto
