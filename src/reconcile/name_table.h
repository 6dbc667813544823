#pragma once
// The listing's keys in memory and the lookup of a directory entry's name among them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/statement.h"
#include "platform/file_system.h"
#include "reconcile/listing_reader.h"

namespace velto {

// The items of the listing as the lookup needs them, kept in hash tables that grow with the
// items stored, so that a lookup costs the same against 10 items or a million.
class NameTable {
 public:
  static constexpr std::size_t kCapacity = 1'000'000;

  // Forgets every item.
  void Clear();
  // Counts one more item read, before its key is stored.
  void CountItem() { ++item_count_; }
  // Stores an item's key, and its head when a name longer than 12 characters can begin it.
  // False, and nothing stored, when the table already holds kCapacity items.
  bool Store(const ListingItem& item);

  // The items counted; one more than the keys when the table was full.
  std::size_t ItemCount() const { return item_count_; }
  // The keys in the order read, exactly as read.
  const std::vector<std::string>& Keys() const { return keys_; }

  // A name of 12 characters or fewer (blank-padded to 12, as the walk gives it) is listed when
  // it equals a key ignoring ASCII case. A longer name is listed when an item's head begins
  // with the whole name, ignoring case, followed by a blank, a tab or the item's end.
  bool Lists(std::string_view name) const;

 private:
  // A key in capitals: its first 8 bytes, then its last 4 and its length above them; a length
  // of 0xFF marks a free slot. Two words, so that a lookup compares two numbers.
  struct FoldedKey {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    bool operator==(const FoldedKey&) const = default;
  };
  // A head in capitals in `heads_text_`. Its first word runs to the first blank or tab after the
  // 13th character, or to its end: a long name can only be listed by the heads whose first
  // word is its own. Heads with the same first word are chained through `next`.
  struct Head {
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::uint16_t word = 0;
    std::uint32_t next = 0;  // the index of the next head plus 1; 0 ends the chain
  };

  // A key of up to 12 characters in capitals; the free slot's mark.
  static FoldedKey Fold(std::string_view key);
  static FoldedKey FreeKey();
  void AddKey(std::string_view key);
  void AddHead(std::string_view head);
  std::size_t FindKey(const FoldedKey& key) const;
  // The slot of `words_` whose chain has this first word, or the free slot where it would go.
  std::size_t FindWord(std::string_view word) const;
  std::string_view Text(const Head& head, std::size_t length) const;
  bool HeadLists(const Head& head, std::string_view name) const;

  std::size_t item_count_ = 0;
  std::vector<std::string> keys_;
  std::vector<FoldedKey> key_slots_;
  std::size_t key_count_ = 0;            // the distinct keys in key_slots_
  std::vector<std::string> heads_text_;  // blocks of the heads' text
  std::vector<Head> heads_;
  std::vector<std::uint32_t> words_;  // a head's index plus 1, 0 for a free slot
  std::size_t word_count_ = 0;
};

// Opens the listing (path rule) as file 1, reads every item into the table, calls
// `item_stored` after each key is stored (the reading indicator), closes file 1. Raises the
// listing's run-time errors; the file is never left open. The console's requests are checked
// at every statement and at every read of the file, in the statement at hand.
void LoadNameTable(FileSystem& file_system, StatementCheck& check, const std::string& listing_path,
                   NameTable& table, const std::function<void()>& item_stored);

// Whether the listing names the entry: NameTable::Lists.
bool IsNameListed(const NameTable& table, std::string_view name);

}  // namespace velto
