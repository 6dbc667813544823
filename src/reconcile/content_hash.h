#pragma once
// xxHash's XXH3 of a file's bytes: 64 bits of a head in one piece, 128 bits of a whole file fed
// piece by piece (so that files made to share a hash cost the search no more than files that
// differ). Only content_hash.cpp includes the library, so that no other file depends on its
// header.

#include <compare>
#include <cstdint>
#include <memory>
#include <span>

namespace velto {

// A whole file's hash: XXH3's 128 bits.
struct WholeHash {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  auto operator<=>(const WholeHash&) const = default;
};

class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  // Starts a new hash.
  void Reset();
  // Adds the next bytes.
  void Add(std::span<const char> bytes);
  // The 128-bit hash of every byte added since Reset.
  WholeHash Value() const;

  // The 128-bit hash of one piece alone: what Reset, Add and Value give for it.
  static WholeHash WholeOf(std::span<const char> bytes);
  // The 64-bit hash of one piece (a head).
  static std::uint64_t Of(std::span<const char> bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velto
