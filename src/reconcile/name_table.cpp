#include "reconcile/name_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "reconcile/listing_reader.h"
#include "reconcile/path_rule.h"

namespace velto {

namespace {

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr std::uint64_t kFreeKey = 0xFF;

constexpr std::size_t kTextBlock = std::size_t{1} << 20;

static_assert(NameTable::kCapacity * ListingReader::kHeadLength + kTextBlock <= UINT32_MAX,
              "head offsets fit 32 bits");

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

// Where a name longer than 12 characters may end within a text beginning with it: at the
// first blank or tab from the 14th character on, or at the text's end.
std::size_t FirstWordLength(std::string_view text) {
  for (std::size_t at = ListingReader::kKeyLength + 1; at < text.size(); ++at) {
    if (text[at] == kBlank || text[at] == kTab) return at;
  }
  return text.size();
}

// A power of two that keeps a hash table of `count` entries at most half full.
std::size_t TableSize(std::size_t count) {
  return std::bit_ceil(std::max<std::size_t>(2 * count, 16));
}

// Open File for reading as file 1, the refusals made run-time errors.
FileHandle OpenListing(FileSystem& file_system, const std::string& listing_path) {
  const std::string full_path = MakeFullPath(file_system, listing_path);
  const DosResult<FileHandle> opened = file_system.Open(full_path, OpenAccess::Read);
  if (opened.ok()) return opened.value;
  RaiseRunError(RunErrorFor(Operation::OpenListing, opened.error),
                RefusalDetail(listing_path, "listing", opened.error, opened.reason));
}

}  // namespace

void NameTable::Clear() {
  *this = NameTable();
}

bool NameTable::Store(const ListingItem& item) {
  if (keys_.size() == kCapacity) return false;
  keys_.push_back(item.key);
  AddKey(item.key);
  AddHead(item.head);
  return true;
}

void NameTable::AddKey(std::string_view key) {
  const FoldedKey folded = Fold(key);
  if (2 * (key_count_ + 1) > key_slots_.size()) {
    std::vector<FoldedKey> old = std::move(key_slots_);
    key_slots_.assign(TableSize(key_count_ + 1), FreeKey());
    for (const FoldedKey& kept : old) {
      if (kept != FreeKey()) key_slots_[FindKey(kept)] = kept;
    }
  }
  FoldedKey& slot = key_slots_[FindKey(folded)];
  if (slot == folded) return;  // duplicates collapse: only whether a key is there matters
  slot = folded;
  ++key_count_;
}

void NameTable::AddHead(std::string_view head) {
  if (head.size() <= ListingReader::kKeyLength) return;  // no long name fits it
  std::array<char, ListingReader::kHeadLength> buffer;
  const std::size_t length = std::min(head.size(), buffer.size());
  for (std::size_t at = 0; at < length; ++at) buffer[at] = AsciiUpper(head[at]);
  const std::string_view folded(buffer.data(), length);
  const std::size_t word = FirstWordLength(folded);
  if (word > ListingReader::kLongestName) return;
  if (2 * (word_count_ + 1) > words_.size()) {
    std::vector<std::uint32_t> old = std::move(words_);
    words_.assign(TableSize(word_count_ + 1), 0);
    for (const std::uint32_t first : old) {
      if (first != 0) words_[FindWord(Text(heads_[first - 1], heads_[first - 1].word))] = first;
    }
  }
  std::uint32_t& chain = words_[FindWord(folded.substr(0, word))];
  if (chain != 0 && Text(heads_[chain - 1], heads_[chain - 1].length) == folded) {
    return;  // the same head as the last one with its word
  }
  if (chain == 0) ++word_count_;
  // The text goes into blocks of fixed size, so that the table never holds a copy of all of
  // it while it grows.
  if (heads_text_.empty() || heads_text_.back().size() + folded.size() > kTextBlock) {
    heads_text_.emplace_back().reserve(kTextBlock);
  }
  const std::size_t offset = (heads_text_.size() - 1) * kTextBlock + heads_text_.back().size();
  heads_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(folded.size()),
                    static_cast<std::uint16_t>(word), chain});
  heads_text_.back() += folded;
  chain = static_cast<std::uint32_t>(heads_.size());
}

NameTable::FoldedKey NameTable::Fold(std::string_view key) {
  std::uint64_t head = 0;
  std::uint32_t tail = 0;
  if (key.size() == ListingReader::kKeyLength) {  // every name the walk asks for
    std::memcpy(&head, key.data(), sizeof head);
    std::memcpy(&tail, key.data() + sizeof head, sizeof tail);
  } else {
    std::array<char, sizeof head + sizeof tail> bytes{};
    std::memcpy(bytes.data(), key.data(), std::min(key.size(), bytes.size()));
    std::memcpy(&head, bytes.data(), sizeof head);
    std::memcpy(&tail, bytes.data() + sizeof head, sizeof tail);
  }
  return {AsciiUpperBytes(head), AsciiUpperBytes(tail) | std::uint64_t{key.size()} << 32};
}

NameTable::FoldedKey NameTable::FreeKey() {
  return {0, std::uint64_t{kFreeKey} << 32};
}

std::size_t NameTable::FindKey(const FoldedKey& key) const {
  const std::size_t mask = key_slots_.size() - 1;
  std::size_t at = Mix(key.head * 0x9E3779B97F4A7C15ull ^ key.tail * 0xC2B2AE3D27D4EB4Full) & mask;
  while (key_slots_[at] != key && key_slots_[at] != FreeKey()) at = (at + 1) & mask;
  return at;
}

std::size_t NameTable::FindWord(std::string_view word) const {
  std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (const char c : word) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  const std::size_t mask = words_.size() - 1;
  std::size_t at = Mix(h) & mask;
  while (words_[at] != 0 && Text(heads_[words_[at] - 1], heads_[words_[at] - 1].word) != word) {
    at = (at + 1) & mask;
  }
  return at;
}

std::string_view NameTable::Text(const Head& head, std::size_t length) const {
  return std::string_view(heads_text_[head.offset / kTextBlock])
      .substr(head.offset % kTextBlock, length);
}

bool NameTable::HeadLists(const Head& head, std::string_view name) const {
  if (name.size() > head.length || Text(head, name.size()) != name) return false;
  if (name.size() == head.length) return true;  // the item ends with the name
  const char after = Text(head, name.size() + 1).back();
  return after == kBlank || after == kTab;
}

bool NameTable::Lists(std::string_view name) const {
  if (name.size() <= ListingReader::kKeyLength) {
    if (key_slots_.empty()) return false;
    const FoldedKey folded = Fold(name);
    return key_slots_[FindKey(folded)] == folded;
  }
  if (name.size() > ListingReader::kLongestName || words_.empty()) return false;
  std::array<char, ListingReader::kLongestName> buffer;
  for (std::size_t at = 0; at < name.size(); ++at) buffer[at] = AsciiUpper(name[at]);
  const std::string_view folded(buffer.data(), name.size());
  const std::size_t word = FirstWordLength(folded);
  const std::uint32_t first = words_[FindWord(folded.substr(0, word))];
  if (first == 0) return false;
  // Every head of the chain has the name's first word, followed by a blank, a tab or its end.
  if (word == folded.size()) return true;
  for (std::uint32_t at = first; at != 0; at = heads_[at - 1].next) {
    if (HeadLists(heads_[at - 1], folded)) return true;
  }
  return false;
}

void LoadNameTable(FileSystem& file_system, StatementCheck& check, const std::string& listing_path,
                   NameTable& table, const std::function<void()>& item_stored) {
  Statement at = Statement::OpenListing;
  const auto step = [&](Statement statement) {
    at = statement;
    check.Before(statement);
  };
  step(Statement::OpenListing);
  table.Clear();
  ListingFileSource file(file_system, OpenListing(file_system, listing_path));
  // Every read checks the requests too, in the statement at hand: a listing whose items never
  // end (a device of NUL bytes) still yields to a break.
  ListingReader reader(file, ListingReader::kDefaultBufferSize, [&] { check.Before(at); });
  for (;;) {
    step(Statement::ListingEndTest);
    if (reader.AtEnd()) break;
    step(Statement::ReadItem);
    const ListingItem& item = reader.ReadItem();
    step(Statement::CountItem);
    table.CountItem();
    step(Statement::StoreKey);
    if (!table.Store(item)) {  // no room for it
      RaiseRunError(RunError::SubscriptOutOfRange, listing_path + ": listing holds more than " +
                                                       std::to_string(NameTable::kCapacity) +
                                                       " items");
    }
    step(Statement::ReadingIndicator);
    if (item_stored) item_stored();
  }
  step(Statement::CloseListing);
  file.Close();
}

bool IsNameListed(const NameTable& table, std::string_view name) {
  return table.Lists(name);
}

}  // namespace velto
