#include "reconcile/name_arena.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/byte_words.h"
#include "platform/dos_names.h"

namespace velto {

namespace {

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

// The index is grown before it is more than seven eighths full, to half again as many slots
// as it then holds names: a bulk load fills it to two thirds once.
bool Crowded(std::size_t count, std::size_t slots) {
  return 8 * count > 7 * slots;
}
std::size_t SlotsFor(std::size_t count) {
  return std::max<std::size_t>(64, (count + count / 2 + 63) / 64 * 64);
}

}  // namespace

bool ByteArena::HasRoomFor(std::size_t length) const {
  const std::size_t end = blocks_.empty() || used_ + length > kBlockSize
                              ? (blocks_.size() + 1) * kBlockSize
                              : (blocks_.size() - 1) * kBlockSize + used_ + length;
  return end <= UINT32_MAX;
}

void ByteArena::Clear() {
  if (!blocks_.empty()) spare_ = std::move(blocks_.front());
  blocks_.clear();
  full_.clear();
  used_ = 0;
}

std::uint32_t ByteArena::TakeInNewBlock(std::size_t length) {
  if (!blocks_.empty()) full_.push_back(static_cast<std::uint32_t>(used_));
  // Not cleared: only what is written is ever read, and untouched pages cost no memory.
  blocks_.push_back(spare_ != nullptr ? std::move(spare_)
                                      : std::make_unique_for_overwrite<char[]>(kBlockSize));
  used_ = length;
  return static_cast<std::uint32_t>((blocks_.size() - 1) * kBlockSize);
}

void NameArena::Clear(CaseRule rule) {
  bytes_.Clear();
  std::vector<Slot>().swap(slots_);
  std::vector<Link>().swap(links_);
  std::unordered_map<Ref, std::uint32_t>().swap(chains_);
  placed_ = 0;
  placed_upto_ = 0;
  rule_ = rule;
  records_ = 0;
  end_ = 0;
}

std::uint64_t NameArena::Hash(std::string_view name) const {
  if (rule_.AsciiOnly() || !HasNonAscii(name)) return HashInCapitals(name);
  return HashInCapitals(CaseKey(name, rule_));
}

std::uint64_t NameArena::HashInCapitals(std::string_view name) {
  // A word at a time, in capitals, so spellings equal ignoring case hash alike; the last word
  // of a name of eight bytes or more goes straight to the mix.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
  if (name.size() >= 8) {
    FirstWordNotKept(name.size(), [&name, &h](std::size_t at) {
      h ^= AsciiUpperBytes(WordAt(name.data() + at));
      if (at + 8 != name.size()) {
        h *= 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
      }
      return true;
    });
    return Mix(h);
  }
  std::uint64_t last = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    last |= std::uint64_t{static_cast<unsigned char>(name[at])} << (8 * at);
  }
  return Mix(h ^ AsciiUpperBytes(last));
}

std::string_view NameArena::Text(Ref ref) const {
  const char* record = Record(ref);
  return {record + kRecordHead, static_cast<unsigned char>(record[1])};
}

std::uint32_t NameArena::Inline(Ref ref) const {
  std::uint32_t value;
  std::memcpy(&value, Record(ref) + 2, sizeof value);
  return value;
}

void NameArena::AddValue(Ref ref, std::uint32_t value) {
  LinkValue(ref, value);
}

void NameArena::LinkValue(Ref ref, std::uint32_t value) const {
  if (value == 0) return;
  char* const record = bytes_.At(ref - 1);
  const std::uint32_t first = Inline(ref);
  if (first == 0) {
    std::memcpy(record + 2, &value, sizeof value);
    return;
  }
  std::uint32_t next = 0;
  if (first == kChained) {
    next = chains_.at(ref);
  } else {
    links_.push_back({0, first});
    next = static_cast<std::uint32_t>(links_.size());
    std::memcpy(record + 2, &kChained, sizeof kChained);
  }
  links_.push_back({next, value});
  chains_[ref] = static_cast<std::uint32_t>(links_.size());
}

NameArena::Ref NameArena::NewRecord(std::string_view name) {
  if (name.size() > kLongestName || !bytes_.HasRoomFor(kRecordHead + name.size())) return 0;
  const std::uint32_t offset = bytes_.Take(kRecordHead + name.size());
  char* record = bytes_.At(offset);
  record[0] = 0;
  record[1] = static_cast<char>(name.size());
  std::memset(record + 2, 0, sizeof(std::uint32_t));
  if (!name.empty()) std::memcpy(record + kRecordHead, name.data(), name.size());
  ++records_;
  end_ = offset + static_cast<std::uint32_t>(kRecordHead + name.size());
  return offset + 1;
}

NameArena::Ref NameArena::Append(std::string_view name) {
  return NewRecord(name);
}

NameArena::Ref NameArena::FindExact(std::string_view name) const {
  PlaceAppended();
  if (placed_ == 0 || name.size() > kLongestName) return 0;
  const std::uint64_t hash = Hash(name);
  const std::uint8_t tag = Tag(hash);
  for (std::size_t at = Home(hash); slots_[at].tag != 0; at = After(at)) {
    if (slots_[at].tag == tag && Text(slots_[at].Of()) == name) return slots_[at].Of();
  }
  return 0;
}

void NameArena::PlaceAppended() const {
  if (placed_upto_ == end_ && !slots_.empty()) return;
  // Every record not merged may be a spelling of its own: room for all of them.
  if (slots_.empty() || Crowded(records_, slots_.size())) {
    // The old index goes before the new one is made: the records place themselves again.
    std::vector<Slot>().swap(slots_);
    slots_.assign(SlotsFor(records_), Slot{});
    placed_ = 0;
    placed_upto_ = 0;
  }
  PlaceFrom(placed_upto_);
  placed_upto_ = end_;
}

void NameArena::PlaceFrom(std::uint32_t from) const {
  // The slots of the next few records are fetched while the one before them is placed: the
  // index's misses overlap instead of following one another.
  constexpr std::size_t kAhead = 8;
  struct Waiting {
    Ref ref;
    std::uint64_t hash;
  };
  std::array<Waiting, kAhead> waiting{};
  std::size_t count = 0;
  for (std::size_t block = from / ByteArena::kBlockSize; block < bytes_.BlockCount(); ++block) {
    const std::string_view bytes = bytes_.Block(block);
    const auto block_start = static_cast<std::uint32_t>(block * ByteArena::kBlockSize);
    std::size_t at = block_start <= from ? from - block_start : 0;
    while (at < bytes.size()) {
      const Ref ref = block_start + static_cast<std::uint32_t>(at) + 1;
      const std::size_t length = static_cast<unsigned char>(bytes[at + 1]);
      std::uint32_t value;
      std::memcpy(&value, bytes.data() + at + 2, sizeof value);
      if (value != kMergedAway) {
        const std::uint64_t hash = Hash(bytes.substr(at + kRecordHead, length));
        const std::size_t home = Home(hash);
        __builtin_prefetch(&slots_[home], 1);
        Waiting& slot = waiting[count % kAhead];
        if (count >= kAhead) PlaceOne(slot.ref, slot.hash);
        slot = {ref, hash};
        ++count;
      }
      at += kRecordHead + length;
    }
  }
  for (std::size_t left = count >= kAhead ? count - kAhead : 0; left < count; ++left) {
    PlaceOne(waiting[left % kAhead].ref, waiting[left % kAhead].hash);
  }
}

void NameArena::PlaceOne(Ref ref, std::uint64_t hash) const {
  static_assert(sizeof(Slot) == 5, "a slot is its tag and its Ref, unpadded");
  const std::uint8_t tag = Tag(hash);
  const std::string_view text = Text(ref);
  std::size_t at = Home(hash);
  for (; slots_[at].tag != 0; at = After(at)) {
    if (slots_[at].tag == tag && Text(slots_[at].Of()) == text) return Merge(slots_[at].Of(), ref);
  }
  slots_[at].tag = tag;
  std::memcpy(slots_[at].ref, &ref, sizeof ref);
  ++placed_;
}

void NameArena::Merge(Ref into, Ref from) const {
  char* const record = bytes_.At(into - 1);
  record[0] = static_cast<char>(record[0] | *bytes_.At(from - 1));
  AnyValue(from, [&](std::uint32_t value) {
    LinkValue(into, value);
    return false;
  });
  if (Inline(from) == kChained) chains_.erase(from);
  std::memcpy(bytes_.At(from - 1) + 2, &kMergedAway, sizeof kMergedAway);
}

}  // namespace velto
