#pragma once
// Flat storage for the listing's names: every text in blocks of one arena, found through an
// open-addressing index of offsets, so that a million names cost their bytes and a few more
// each, not a string apiece.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace velto {

// Bytes appended in blocks of a fixed size that never move, so a text's offset stays valid
// while the arena grows and no growth copies what is held.
class ByteArena {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // Room for `length` bytes (at most kBlockSize) in one block, left for the caller to fill;
  // its offset.
  std::uint32_t Take(std::size_t length);
  // The bytes from `offset` on, to write or read in place.
  char* At(std::uint32_t offset) {
    return blocks_[offset / kBlockSize].get() + offset % kBlockSize;
  }
  const char* At(std::uint32_t offset) const {
    return blocks_[offset / kBlockSize].get() + offset % kBlockSize;
  }
  // Whether `length` more bytes still fit below the offsets' 32-bit limit.
  bool HasRoomFor(std::size_t length) const;
  // Calls `visit(bytes)` for each block's bytes taken so far, in the order taken.
  template <class Visit>
  void ForEachBlock(Visit visit) const {
    for (std::size_t at = 0; at < blocks_.size(); ++at) {
      visit(std::string_view(blocks_[at].get(), at + 1 < blocks_.size() ? full_[at] : used_));
    }
  }

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::uint32_t> full_;  // the bytes taken in each block before the last
  std::size_t used_ = 0;             // in the last block
};

// A set of names of up to 255 bytes, each spelling held once, found exactly or ignoring ASCII
// case. Every stored spelling carries a byte of flags and a 32-bit value for its owner. The
// index holds one byte of the hash beside each offset: a probe reads the arena only when that
// byte agrees, and spellings equal ignoring case share one hash, so they are met in one probe
// sequence.
class NameArena {
 public:
  static constexpr std::size_t kLongestName = 255;
  // A stored spelling; 0 is none.
  using Ref = std::uint32_t;

  // The stored spelling `name` (at most kLongestName bytes), stored now when it was not; 0
  // when the arena has no room left for it.
  Ref Add(std::string_view name);
  // The spelling exactly as `name`, or 0.
  Ref FindExact(std::string_view name) const;
  // Calls `visit(ref)` for each stored spelling equal to `name` ignoring ASCII case, until one
  // call returns true; whether one did.
  template <class Visit>
  bool AnyIgnoringCase(std::string_view name, Visit visit) const;

  std::string_view Text(Ref ref) const;
  std::uint8_t Flags(Ref ref) const { return static_cast<std::uint8_t>(*Record(ref)); }
  void AddFlags(Ref ref, std::uint8_t flags) { *Record(ref) |= static_cast<char>(flags); }
  std::uint32_t Value(Ref ref) const;
  void SetValue(Ref ref, std::uint32_t value);

 private:
  // A record in the arena: flags, length, the value and the hash (4 bytes each, unaligned),
  // the bytes. The hash is kept so that the index grows by one pass over the arena, in order.
  static constexpr std::size_t kRecordHead = 10;

  static std::uint32_t Hash(std::string_view name);
  // The probe's first slot comes from the hash's low bits, the tag from its top seven.
  static std::uint8_t Tag(std::uint32_t hash) {
    return static_cast<std::uint8_t>(hash >> 25) | 0x80;
  }
  // The slot holding the spelling `name`, or the free slot where it would go.
  std::size_t SlotOf(std::string_view name, std::uint32_t hash) const;
  char* Record(Ref ref) { return bytes_.At(ref - 1); }
  const char* Record(Ref ref) const { return bytes_.At(ref - 1); }
  // Whether one more spelling fits the index; grows it when not.
  void MakeRoom();
  void Place(Ref ref, std::uint32_t hash);

  ByteArena bytes_;
  std::vector<std::uint8_t> tags_;  // 0 for a free slot, else Tag of the spelling's hash
  std::vector<Ref> refs_;
  std::size_t count_ = 0;
};

template <class Visit>
bool NameArena::AnyIgnoringCase(std::string_view name, Visit visit) const {
  if (count_ == 0 || name.size() > kLongestName) return false;
  const std::uint32_t hash = Hash(name);
  const std::uint8_t tag = Tag(hash);
  const std::size_t mask = tags_.size() - 1;
  for (std::size_t at = hash & mask; tags_[at] != 0; at = (at + 1) & mask) {
    if (tags_[at] != tag) continue;
    const std::string_view text = Text(refs_[at]);
    if (text.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < text.size(); ++i) {
      const char a = text[i];
      const char b = name[i];
      same = a == b || ((a | 0x20) == (b | 0x20) && (a | 0x20) >= 'a' && (a | 0x20) <= 'z');
    }
    if (same && visit(refs_[at])) return true;
  }
  return false;
}

}  // namespace velto
