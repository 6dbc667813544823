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

// Above a key's last four bytes: its length, a used slot's mark and, for a field, the field's.
constexpr int kLengthShift = 32;
constexpr std::uint64_t kUsedKey = std::uint64_t{1} << 40;
constexpr std::uint64_t kFieldKey = std::uint64_t{1} << 41;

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

// A power of two that keeps a hash table of `count` entries at most half full.
std::size_t TableSize(std::size_t count) {
  return std::bit_ceil(std::max<std::size_t>(2 * count, 16));
}

// Open File for reading as file 1, the refusals made run-time errors.
FileHandle OpenListing(FileSystem& file_system, const std::string& listing_path) {
  const std::string full_path = MakeFullPath(file_system, listing_path);
  const DosResult<FileHandle> opened = file_system.OpenListing(full_path);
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
  const ListedNames names = NamesListedBy(item);
  if (!names.field.empty()) AddKey(Pack(names.field, KeyKind::Field));
  const std::string_view head = names.beginnings_of;
  if (head.size() > ListingReader::kKeyLength) {
    AddHead(head);
  } else {
    // A short head's few beginnings go into the keys' table, each as the whole name it is;
    // the one that the field lists alike needs no slot of its own.
    for (std::size_t length = 1; length <= head.size(); ++length) {
      if (!EndsBeginning(head, length)) continue;
      const std::string_view name = head.substr(0, length);
      if (name == names.field && name.back() != ' ') continue;
      AddKey(Pack(name, KeyKind::Whole));
    }
  }
  return true;
}

void NameTable::AddKey(const KeyBytes& key) {
  if (2 * (key_count_ + 1) > key_slots_.size()) {
    std::vector<KeyBytes> old = std::move(key_slots_);
    key_slots_.assign(TableSize(key_count_ + 1), FreeKey());
    const std::size_t mask = key_slots_.size() - 1;
    for (const KeyBytes& kept : old) {
      if (kept == FreeKey()) continue;
      std::size_t at = KeyStart(kept);
      while (key_slots_[at] != FreeKey()) at = (at + 1) & mask;
      key_slots_[at] = kept;
    }
  }
  const std::size_t mask = key_slots_.size() - 1;
  std::size_t at = KeyStart(key);
  for (; key_slots_[at] != FreeKey(); at = (at + 1) & mask) {
    if (key_slots_[at] == key) return;  // the same spelling: only whether it is there matters
  }
  key_slots_[at] = key;
  ++key_count_;
}

void NameTable::AddHead(std::string_view head) {
  const std::size_t word = FirstWordLength(head);
  if (word == 0 || word > ListingReader::kLongestName) return;  // it lists no name
  if (2 * (word_count_ + 1) > words_.size()) {
    std::vector<std::uint32_t> old = std::move(words_);
    words_.assign(TableSize(word_count_ + 1), 0);
    for (const std::uint32_t first : old) {
      if (first != 0) words_[FindWord(Text(heads_[first - 1], heads_[first - 1].word))] = first;
    }
  }
  std::uint32_t& chain = words_[FindWord(head.substr(0, word))];
  if (chain != 0 && Text(heads_[chain - 1], heads_[chain - 1].length) == head) {
    return;  // the same head as the last one with its word
  }
  if (chain == 0) ++word_count_;
  // The text goes into blocks of fixed size, so that the table never holds a copy of all of
  // it while it grows.
  if (heads_text_.empty() || heads_text_.back().size() + head.size() > kTextBlock) {
    heads_text_.emplace_back().reserve(kTextBlock);
  }
  const std::size_t offset = (heads_text_.size() - 1) * kTextBlock + heads_text_.back().size();
  heads_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint16_t>(head.size()),
                    static_cast<std::uint16_t>(word), chain});
  heads_text_.back() += head;
  chain = static_cast<std::uint32_t>(heads_.size());
}

NameTable::KeyBytes NameTable::Pack(std::string_view text, KeyKind kind) {
  std::array<char, ListingReader::kKeyLength> bytes{};
  std::memcpy(bytes.data(), text.data(), text.size());
  std::uint64_t head = 0;
  std::uint32_t tail = 0;
  std::memcpy(&head, bytes.data(), sizeof head);
  std::memcpy(&tail, bytes.data() + sizeof head, sizeof tail);
  return {head, tail | std::uint64_t{text.size()} << kLengthShift | kUsedKey |
                    (kind == KeyKind::Field ? kFieldKey : 0)};
}

NameTable::KeyBytes NameTable::Folded(const KeyBytes& key) {
  return {AsciiUpperBytes(key.head), AsciiUpperBytes(key.tail)};
}

NameTable::KeyBytes NameTable::FreeKey() {
  return {0, 0};
}

std::size_t NameTable::KeyStart(const KeyBytes& key) const {
  const KeyBytes folded = Folded(key);
  return Mix(folded.head * 0x9E3779B97F4A7C15ull ^ folded.tail * 0xC2B2AE3D27D4EB4Full) &
         (key_slots_.size() - 1);
}

std::size_t NameTable::FindWord(std::string_view word) const {
  std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a, of the word in capitals
  for (const char c : word) h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 0x100000001B3ull;
  const std::size_t mask = words_.size() - 1;
  std::size_t at = Mix(h) & mask;
  for (; words_[at] != 0; at = (at + 1) & mask) {
    const Head& head = heads_[words_[at] - 1];
    if (head.word == word.size() && EqualIgnoringAsciiCase(Text(head, head.word), word)) break;
  }
  return at;
}

std::string_view NameTable::Text(const Head& head, std::size_t length) const {
  return std::string_view(heads_text_[head.offset / kTextBlock])
      .substr(head.offset % kTextBlock, length);
}

bool NameTable::Lists(std::string_view name, LetterCase letter_case) const {
  if (!key_slots_.empty() && name.size() <= ListingReader::kKeyLength) {
    std::array<char, ListingReader::kKeyLength> field;
    field.fill(' ');
    std::memcpy(field.data(), name.data(), name.size());
    const std::string_view padded(field.data(), field.size());
    if (KeyListed(Pack(padded, KeyKind::Field), letter_case)) return true;
    if (!name.empty() && KeyListed(Pack(name, KeyKind::Whole), letter_case)) return true;
  }
  return BeginningListed(name, letter_case);
}

bool NameTable::KeyListed(const KeyBytes& key, LetterCase letter_case) const {
  const KeyBytes folded = Folded(key);
  const std::size_t mask = key_slots_.size() - 1;
  for (std::size_t at = KeyStart(key); key_slots_[at] != FreeKey(); at = (at + 1) & mask) {
    const bool same =
        letter_case == LetterCase::Exact ? key_slots_[at] == key : Folded(key_slots_[at]) == folded;
    if (same) return true;
  }
  return false;
}

bool NameTable::BeginningListed(std::string_view name, LetterCase letter_case) const {
  // Only the heads longer than 12 characters are kept here (Store).
  if (words_.empty() || name.empty() || name.size() > ListingReader::kLongestName) return false;
  const std::size_t word = FirstWordLength(name);
  if (word == 0) return false;
  const std::uint32_t first = words_[FindWord(name.substr(0, word))];
  if (first == 0) return false;
  // Every head of the chain has the name's first word, ignoring case, followed by a blank, a
  // tab or its end.
  if (word == name.size() && letter_case == LetterCase::Ignored) return true;
  for (std::uint32_t at = first; at != 0; at = heads_[at - 1].next) {
    const Head& head = heads_[at - 1];
    if (BeginningLists(Text(head, head.length), name, letter_case)) return true;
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

bool IsNameListed(const NameTable& table, std::string_view given, std::string_view spelled) {
  // The look-alike rule, the one place it is applied.
  if (!spelled.empty()) return table.Lists(spelled, LetterCase::Exact);
  return table.Lists(given, LetterCase::Ignored);
}

}  // namespace velto
