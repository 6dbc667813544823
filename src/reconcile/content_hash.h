#pragma once
// xxHash's XXH3 (64 bits) of a file's bytes, fed piece by piece: the copy search's hash. Only
// content_hash.cpp includes the library, so that no other file depends on its header.

#include <cstdint>
#include <memory>
#include <span>

namespace velto {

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
  // The hash of every byte added since Reset.
  std::uint64_t Value() const;

  // The hash of one piece alone: what Reset, Add and Value give for it.
  static std::uint64_t Of(std::span<const char> bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velto
