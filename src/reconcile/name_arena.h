#pragma once
// Flat storage for the listing's names: every text in blocks of one arena, found through an
// open-addressing index of offsets, so that a million names cost their bytes and a few more
// each, not a string apiece.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_names.h"
#include "platform/name_case.h"

namespace velto {

// Bytes appended in blocks of a fixed size that never move, so a text's offset stays valid
// while the arena grows and no growth copies what is held.
class ByteArena {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // Room for `length` bytes (at most kBlockSize) in one block, left for the caller to fill;
  // its offset.
  std::uint32_t Take(std::size_t length) {
    if (blocks_.empty() || used_ + length > kBlockSize) return TakeInNewBlock(length);
    const std::size_t offset = (blocks_.size() - 1) * kBlockSize + used_;
    used_ += length;
    return static_cast<std::uint32_t>(offset);
  }
  // The bytes from `offset` on, to write or read in place.
  char* At(std::uint32_t offset) {
    return blocks_[offset / kBlockSize].get() + offset % kBlockSize;
  }
  const char* At(std::uint32_t offset) const {
    return blocks_[offset / kBlockSize].get() + offset % kBlockSize;
  }
  // Whether `length` more bytes still fit below the offsets' 32-bit limit.
  bool HasRoomFor(std::size_t length) const;
  // Forgets every byte taken; the first block is kept for the next Take, so that an arena
  // filled again and again takes no new block for a small load.
  void Clear();
  // The blocks so far, and the bytes taken in one of them, in the order taken.
  std::size_t BlockCount() const { return blocks_.size(); }
  std::string_view Block(std::size_t at) const {
    return {blocks_[at].get(), at + 1 < blocks_.size() ? full_[at] : used_};
  }

 private:
  std::uint32_t TakeInNewBlock(std::size_t length);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::uint32_t> full_;  // the bytes taken in each block before the last
  std::size_t used_ = 0;             // in the last block
  std::unique_ptr<char[]> spare_;    // the first block, kept by Clear
};

// A set of names of up to 255 bytes, each spelling held once, found exactly or ignoring case by
// the system's rule (CaseRule). Every stored spelling carries a byte of flags and a list of 32-bit
// values (below kValueLimit) for its owner. The index holds one byte of the hash beside each
// offset: a probe reads the arena only when that byte agrees, and spellings equal ignoring case
// share one hash, so they are met in one probe sequence.
//
// Names come in bulk (Append: the index places them all at the first lookup, each spelling met
// again merged into its first record), which spares a load of a million names one random miss
// in the index per name.
class NameArena {
 public:
  static constexpr std::size_t kLongestName = 255;

  // An arena whose lookups ignoring case follow `rule`.
  explicit NameArena(CaseRule rule = {}) : rule_(rule) {}
  // A stored spelling; 0 is none.
  using Ref = std::uint32_t;
  // The values a spelling may carry are below this; the two above are the arena's own marks.
  static constexpr std::uint32_t kValueLimit = UINT32_MAX - 1;

  // Forgets every name, and ignores case by `rule` from now on; the first block of bytes is
  // kept (ByteArena::Clear).
  void Clear(CaseRule rule);
  // A record for `name`, not yet in the index: a spelling already stored is merged with it
  // (flags and values) when the index places it, and the later record is then no longer found:
  // its flags and values are the owner's to give until the next lookup. 0 when the arena has
  // no room left for it.
  Ref Append(std::string_view name);
  // Puts every appended name in the index now, which a lookup does first otherwise: after it,
  // lookups only read, so that several threads may make them at once.
  void Place() const { PlaceAppended(); }
  // The spelling exactly as `name`, or 0.
  Ref FindExact(std::string_view name) const;
  // Calls `visit(ref)` for each stored spelling equal to `name` ignoring case by the arena's
  // rule, until one call returns true; whether one did.
  template <class Visit>
  bool AnyIgnoringCase(std::string_view name, Visit visit) const;

  std::string_view Text(Ref ref) const;
  std::uint8_t Flags(Ref ref) const { return static_cast<std::uint8_t>(*Record(ref)); }
  void AddFlags(Ref ref, std::uint8_t flags) { *Record(ref) |= static_cast<char>(flags); }
  // Adds a value (not 0) to the spelling's values.
  void AddValue(Ref ref, std::uint32_t value);
  // Calls `visit(value)` for each of the spelling's values, the last given first, until one
  // call returns true; whether one did.
  template <class Visit>
  bool AnyValue(Ref ref, Visit visit) const;

 private:
  // A record in the arena: flags, length, the value (4 bytes, unaligned), the bytes.
  static constexpr std::size_t kRecordHead = 6;
  // The value of a record of several values (their chain in `chains_`), and of a record met
  // again and merged into the first of its spelling.
  static constexpr std::uint32_t kChained = UINT32_MAX;
  static constexpr std::uint32_t kMergedAway = UINT32_MAX - 1;
  // A value beyond a spelling's first: the link before it (index + 1, 0 ends) and the value.
  struct Link {
    std::uint32_t next;
    std::uint32_t value;
  };

  // A slot of the index, 5 bytes: the tag (0 for a free slot, else Tag of the spelling's
  // hash) and the record's Ref beside it, so that a probe costs one miss, not two.
  struct Slot {
    std::uint8_t tag;
    std::uint8_t ref[4];
    Ref Of() const {
      Ref value;
      std::memcpy(&value, ref, sizeof value);
      return value;
    }
  };

  // The hash of the name's key by the rule (CaseKey), so that names equal ignoring case hash
  // alike; of an ASCII name, its hash in capitals without making the key.
  std::uint64_t Hash(std::string_view name) const;
  static std::uint64_t HashInCapitals(std::string_view name);
  // The probe's first slot comes from the hash's high half, the tag from its low bits.
  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>(((hash >> 32) * slots_.size()) >> 32);
  }
  static std::uint8_t Tag(std::uint64_t hash) { return static_cast<std::uint8_t>(hash) | 0x80; }
  std::size_t After(std::size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }
  std::uint32_t Inline(Ref ref) const;
  char* Record(Ref ref) { return bytes_.At(ref - 1); }
  const char* Record(Ref ref) const { return bytes_.At(ref - 1); }
  Ref NewRecord(std::string_view name);
  // Puts every appended record in the index, growing it first when it would be crowded.
  void PlaceAppended() const;
  // Places the records from arena offset `from` on, looking a few ahead to fetch their slots.
  void PlaceFrom(std::uint32_t from) const;
  // Puts the record in the index, or merges it into the record of its spelling there.
  void PlaceOne(Ref ref, std::uint64_t hash) const;
  void Merge(Ref into, Ref from) const;
  // AddValue, for the placing of appended records too.
  void LinkValue(Ref ref, std::uint32_t value) const;

  // Mutable for the lookups that place what was appended (merging flags and values).
  mutable ByteArena bytes_;
  // The index, placed from the records when first asked (const lookups place what was
  // appended before them).
  mutable std::vector<Slot> slots_;
  mutable std::vector<Link> links_;
  mutable std::unordered_map<Ref, std::uint32_t> chains_;  // a kChained record's last link
  mutable std::size_t placed_ = 0;                         // the records in the index
  mutable std::uint32_t placed_upto_ = 0;  // the arena offset behind the last record placed
  CaseRule rule_;
  std::size_t records_ = 0;  // the records in the arena, merged ones too
  std::uint32_t end_ = 0;    // the arena offset behind the last record
};

template <class Visit>
bool NameArena::AnyIgnoringCase(std::string_view name, Visit visit) const {
  PlaceAppended();
  if (placed_ == 0 || name.size() > kLongestName) return false;
  const std::uint64_t hash = Hash(name);
  const std::uint8_t tag = Tag(hash);
  for (std::size_t at = Home(hash); slots_[at].tag != 0; at = After(at)) {
    if (slots_[at].tag != tag) continue;
    const std::string_view text = Text(slots_[at].Of());
    if (EqualIgnoringCase(text, name, rule_) && visit(slots_[at].Of())) return true;
  }
  return false;
}

template <class Visit>
bool NameArena::AnyValue(Ref ref, Visit visit) const {
  const std::uint32_t value = Inline(ref);
  if (value != kChained) return value != 0 && value != kMergedAway && visit(value);
  for (std::uint32_t at = chains_.at(ref); at != 0; at = links_[at - 1].next) {
    if (visit(links_[at - 1].value)) return true;
  }
  return false;
}

}  // namespace velto
