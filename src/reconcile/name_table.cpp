#include "reconcile/name_table.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "dosservice/run_stop.h"
#include "reconcile/listing_reader.h"
#include "reconcile/path_rule.h"

namespace velto {

// Entry names are 12 characters, so the 12-character keys sit in an open-addressing hash set
// of fixed 12-byte keys; a name of another length can only equal a shorter key, and those are
// kept sorted. Duplicates collapse: only whether a key is there matters.
struct NameTable::Index {
  using Key = std::array<char, ListingReader::kKeyLength>;
  std::vector<Key> keys;
  std::vector<std::uint8_t> used;
  std::size_t mask = 0;
  std::vector<std::string> shorter;

  static std::size_t Hash(const Key& key) {
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, key.data(), sizeof head);
    std::memcpy(&tail, key.data() + sizeof head, sizeof tail);
    std::uint64_t h = (head ^ (std::uint64_t{tail} << 29)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }

  // The slot holding `key`, or the free slot where it would go.
  std::size_t Find(const Key& key) const {
    std::size_t at = Hash(key) & mask;
    while (used[at] != 0 && keys[at] != key) at = (at + 1) & mask;
    return at;
  }
};

namespace {

using Index = NameTable::Index;

Index::Key ToKey(const std::string& text) {
  Index::Key key;
  std::memcpy(key.data(), text.data(), key.size());
  return key;
}

// The slots that hold keys: 1 to LineCount, never beyond the last slot.
std::size_t FilledSlots(const NameTable& table) {
  const long count = std::lround(table.LineCount);
  return static_cast<std::size_t>(std::clamp<long>(count, 0, table.slots.size() - 1));
}

// Open File for reading as file 1, the refusals made run-time errors.
FileHandle OpenListing(FileSystem& file_system, const std::string& listing_path) {
  const std::string full_path = MakeFullPath(file_system, listing_path);
  const DosResult<FileHandle> opened = file_system.Open(full_path, OpenAccess::Read);
  switch (opened.error) {
    case DosError::None:
      return opened.value;
    case DosError::PathNotFound:
      RaiseRunError(run_error::kPathNotFound);
    case DosError::AccessDenied:
      RaiseRunError(run_error::kPathFileAccessError);
    case DosError::SharingViolation:
    case DosError::LockViolation:
      RaiseRunError(run_error::kPermissionDenied);
    default:  // the file is not there, or the open failed otherwise
      RaiseRunError(run_error::kFileNotFound);
  }
}

}  // namespace

void LoadNameTable(FileSystem& file_system, StatementCheck& check, const std::string& listing_path,
                   NameTable& table, const std::function<void()>& item_stored) {
  check.Before(Statement::OpenListing);
  table.LineCount = 0;
  for (std::string& slot : table.slots) slot.clear();
  table.index.reset();
  ListingFileSource file(file_system, OpenListing(file_system, listing_path));
  ListingReader reader(file);
  for (;;) {
    check.Before(Statement::ListingEndTest);
    if (reader.AtEnd()) break;
    check.Before(Statement::ReadItem);
    std::string key = reader.ReadItemKey();
    check.Before(Statement::CountItem);
    table.LineCount += 1;
    check.Before(Statement::StoreKey);
    const long slot = std::lround(table.LineCount);
    if (slot >= static_cast<long>(table.slots.size())) {
      RaiseRunError(run_error::kSubscriptOutOfRange);  // the 3001st item: no slot for it
    }
    table.slots[slot] = std::move(key);
    check.Before(Statement::ReadingIndicator);
    if (item_stored) item_stored();
  }
  check.Before(Statement::CloseListing);
  file.Close();
  IndexNameTable(table);
}

void IndexNameTable(NameTable& table) {
  auto index = std::make_shared<Index>();
  const std::size_t filled = FilledSlots(table);
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(2 * filled, 16));
  index->keys.resize(capacity);
  index->used.assign(capacity, 0);
  index->mask = capacity - 1;
  for (std::size_t slot = 1; slot <= filled; ++slot) {
    const std::string& text = table.slots[slot];
    if (text.size() != ListingReader::kKeyLength) {
      index->shorter.push_back(text);
      continue;
    }
    const Index::Key key = ToKey(text);
    const std::size_t at = index->Find(key);
    index->keys[at] = key;
    index->used[at] = 1;
  }
  std::sort(index->shorter.begin(), index->shorter.end());
  table.index = std::move(index);
}

void IsNameListed(const NameTable& table, const std::string& name, std::int16_t& found) {
  found = 0;
  const Index* index = table.index.get();
  if (index == nullptr) {
    const std::size_t filled = FilledSlots(table);
    for (std::size_t slot = 1; slot <= filled; ++slot) {
      if (table.slots[slot] == name) {
        found = 1;
        return;
      }
    }
    return;
  }
  if (name.size() == ListingReader::kKeyLength) {
    found = index->used[index->Find(ToKey(name))];
  } else {
    found = std::binary_search(index->shorter.begin(), index->shorter.end(), name) ? 1 : 0;
  }
}

}  // namespace velto
