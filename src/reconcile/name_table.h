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
#include "reconcile/listed_names.h"
#include "reconcile/listing_reader.h"

namespace velto {

// The names the items of the listing list (listed_names.h), kept as they are spelled in hash
// tables that grow with the items stored, so that a lookup costs the same against 10 items or
// a million.
class NameTable {
 public:
  static constexpr std::size_t kCapacity = 1'000'000;

  // Forgets every item.
  void Clear();
  // Counts one more item read, before its key is stored.
  void CountItem() { ++item_count_; }
  // Stores the names the item lists: its key as a 12-column field, and its head when it begins
  // a line. False, and nothing stored, when the table already holds kCapacity items.
  bool Store(const ListingItem& item);

  // The items counted; one more than the keys when the table was full.
  std::size_t ItemCount() const { return item_count_; }
  // The keys in the order read, exactly as read.
  const std::vector<std::string>& Keys() const { return keys_; }

  // Whether some item lists the name (bare, or blank-padded to 12 as a field), its letters
  // compared by `letter_case`.
  bool Lists(std::string_view name, LetterCase letter_case) const;

 private:
  // What a slot of the keys' table lists: the names whose 12-column field it is, or the one
  // name it is whole (a beginning of a head of up to 12 characters).
  enum class KeyKind : std::uint8_t { Field, Whole };
  // A text of up to 12 characters as spelled: its first 8 bytes, then its last 4 (zeros
  // behind a shorter text) and above them its length, its kind and a mark that a free slot
  // lacks. Two words, so that a lookup compares two numbers. Slots are found by the text in
  // capitals, so all spellings of a text lie on one probe sequence.
  struct KeyBytes {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    bool operator==(const KeyBytes&) const = default;
  };
  // A head as spelled in `heads_text_`, with the length of its first word: a name can only be
  // listed by the heads whose first word, in capitals, is its own (FirstWordLength). Heads
  // with the same first word are chained through `next`.
  struct Head {
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::uint16_t word = 0;
    std::uint32_t next = 0;  // the index of the next head plus 1; 0 ends the chain
  };

  // A text of up to 12 characters as stored; the same in capitals; the free slot.
  static KeyBytes Pack(std::string_view text, KeyKind kind);
  static KeyBytes Folded(const KeyBytes& key);
  static KeyBytes FreeKey();
  void AddKey(const KeyBytes& key);
  // A head longer than 12 characters, chained by its first word.
  void AddHead(std::string_view head);
  // The first slot of the key's probe sequence.
  std::size_t KeyStart(const KeyBytes& key) const;
  bool KeyListed(const KeyBytes& key, LetterCase letter_case) const;
  bool BeginningListed(std::string_view name, LetterCase letter_case) const;
  // The slot of `words_` whose chain has this first word (ignoring case), or the free slot
  // where it would go.
  std::size_t FindWord(std::string_view word) const;
  std::string_view Text(const Head& head, std::size_t length) const;

  std::size_t item_count_ = 0;
  std::vector<std::string> keys_;
  std::vector<KeyBytes> key_slots_;
  std::size_t key_count_ = 0;            // the distinct texts in key_slots_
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

// Whether the listing names the directory entry `given` (its name as given, blank-padded or
// bare). The look-alike rule: an entry with a look-alike in its directory, another entry whose
// name equals its own ignoring ASCII case, comes with `spelled`, its name as spelled on the
// system, and is listed only by a listing name spelled exactly so; every other entry is
// listed by its name in either case.
bool IsNameListed(const NameTable& table, std::string_view given, std::string_view spelled = {});

}  // namespace velto
