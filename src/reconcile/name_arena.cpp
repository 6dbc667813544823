#include "reconcile/name_arena.h"

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// Each of the eight bytes of a word upper-cased as AsciiUpper does, all at once.
std::uint64_t AsciiUpperBytes(std::uint64_t bytes) {
  constexpr std::uint64_t kEach = 0x0101010101010101ull;
  const std::uint64_t low7 = bytes & (0x7F * kEach);
  const std::uint64_t from_a = low7 + (0x80 - 'a') * kEach;        // high bit: at least 'a'
  const std::uint64_t beyond_z = low7 + (0x80 - 'z' - 1) * kEach;  // high bit: above 'z'
  const std::uint64_t small = from_a & ~beyond_z & ~bytes & (0x80 * kEach);
  return bytes - (small >> 2);  // 'a' - 'A' is 0x20, the high bit shifted by two
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

// The index is grown before it is more than seven eighths full.
bool Crowded(std::size_t count, std::size_t slots) {
  return 8 * count > 7 * slots;
}

constexpr std::size_t kFirstSlots = 64;

}  // namespace

bool ByteArena::HasRoomFor(std::size_t length) const {
  const std::size_t end = blocks_.empty() || used_ + length > kBlockSize
                              ? (blocks_.size() + 1) * kBlockSize
                              : (blocks_.size() - 1) * kBlockSize + used_ + length;
  return end <= UINT32_MAX;
}

std::uint32_t ByteArena::Take(std::size_t length) {
  if (blocks_.empty() || used_ + length > kBlockSize) {
    if (!blocks_.empty()) full_.push_back(static_cast<std::uint32_t>(used_));
    // Not cleared: only what is written is ever read, and untouched pages cost no memory.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    used_ = 0;
  }
  const std::size_t offset = (blocks_.size() - 1) * kBlockSize + used_;
  used_ += length;
  return static_cast<std::uint32_t>(offset);
}

std::uint32_t NameArena::Hash(std::string_view name) {
  // Eight bytes at a time, in capitals, so spellings equal ignoring case hash alike; the last
  // eight bytes of a name of eight or more are read as one word, overlapping the one before.
  const auto word_at = [&name](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, sizeof word);
    return AsciiUpperBytes(word);
  };
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  if (name.size() >= 8) {
    for (std::size_t at = 0; at + 8 < name.size(); at += 8) {
      h = (h ^ word_at(at)) * 0xC2B2AE3D27D4EB4Full;
      h ^= h >> 29;
    }
    return static_cast<std::uint32_t>(Mix(h ^ word_at(name.size() - 8)) >> 32);
  }
  std::uint64_t last = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    last |= std::uint64_t{static_cast<unsigned char>(name[at])} << (8 * at);
  }
  return static_cast<std::uint32_t>(Mix(h ^ AsciiUpperBytes(last)) >> 32);
}

std::string_view NameArena::Text(Ref ref) const {
  const char* record = Record(ref);
  return {record + kRecordHead, static_cast<unsigned char>(record[1])};
}

std::uint32_t NameArena::Value(Ref ref) const {
  std::uint32_t value;
  std::memcpy(&value, Record(ref) + 2, sizeof value);
  return value;
}

void NameArena::SetValue(Ref ref, std::uint32_t value) {
  std::memcpy(Record(ref) + 2, &value, sizeof value);
}

std::size_t NameArena::SlotOf(std::string_view name, std::uint32_t hash) const {
  const std::uint8_t tag = Tag(hash);
  const std::size_t mask = tags_.size() - 1;
  std::size_t at = hash & mask;
  while (tags_[at] != 0 && !(tags_[at] == tag && Text(refs_[at]) == name)) at = (at + 1) & mask;
  return at;
}

NameArena::Ref NameArena::FindExact(std::string_view name) const {
  if (count_ == 0 || name.size() > kLongestName) return 0;
  const std::size_t at = SlotOf(name, Hash(name));
  return tags_[at] != 0 ? refs_[at] : 0;
}

NameArena::Ref NameArena::Add(std::string_view name) {
  if (name.size() > kLongestName) return 0;
  const std::uint32_t hash = Hash(name);
  if (count_ != 0) {
    const std::size_t at = SlotOf(name, hash);
    if (tags_[at] != 0) return refs_[at];
  }
  if (!bytes_.HasRoomFor(kRecordHead + name.size())) return 0;
  MakeRoom();
  const std::uint32_t offset = bytes_.Take(kRecordHead + name.size());
  char* record = bytes_.At(offset);
  record[0] = 0;
  record[1] = static_cast<char>(name.size());
  std::memset(record + 2, 0, sizeof(std::uint32_t));
  std::memcpy(record + 6, &hash, sizeof hash);
  if (!name.empty()) std::memcpy(record + kRecordHead, name.data(), name.size());
  const Ref ref = offset + 1;
  Place(ref, hash);
  ++count_;
  return ref;
}

void NameArena::MakeRoom() {
  if (!tags_.empty() && !Crowded(count_ + 1, tags_.size())) return;
  const std::size_t slots = tags_.empty() ? kFirstSlots : 2 * tags_.size();
  tags_.assign(slots, 0);
  refs_.assign(slots, 0);
  // The records in the order stored, each with its hash: one pass through the arena.
  std::uint32_t block_start = 0;
  bytes_.ForEachBlock([&](std::string_view block) {
    for (std::size_t at = 0; at < block.size();) {
      std::uint32_t hash;
      std::memcpy(&hash, block.data() + at + 6, sizeof hash);
      Place(block_start + static_cast<std::uint32_t>(at) + 1, hash);
      at += kRecordHead + static_cast<unsigned char>(block[at + 1]);
    }
    block_start += ByteArena::kBlockSize;
  });
}

void NameArena::Place(Ref ref, std::uint32_t hash) {
  const std::size_t mask = tags_.size() - 1;
  std::size_t at = hash & mask;
  while (tags_[at] != 0) at = (at + 1) & mask;
  tags_[at] = Tag(hash);
  refs_[at] = ref;
}

}  // namespace velto
