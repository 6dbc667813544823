#pragma once
// The listing's keys in memory and the lookup of a directory entry's name among them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dosservice/statement.h"
#include "platform/file_system.h"
#include "reconcile/listed_names.h"
#include "reconcile/listing_reader.h"
#include "reconcile/name_arena.h"

namespace velto {

// The names the items of the listing list (listed_names.h), kept as they are spelled in one
// arena: every name once, found through an open-addressing index exactly or ignoring case,
// so that a lookup costs the same against 10 items or a million and an item costs its bytes.
class NameTable {
 public:
  static constexpr std::size_t kCapacity = 1'000'000;

  // A table that holds up to `capacity` items.
  explicit NameTable(std::size_t capacity = kCapacity) : capacity_(capacity) {}

  // The most items the table holds.
  std::size_t Capacity() const { return capacity_; }
  // Forgets every item; the capacity stays.
  void Clear();
  // Stores the names the item lists: its key as a 12-column field, and its head when it begins
  // a line. False, and nothing stored, when the table already holds its capacity of items (or,
  // beyond any listing of a million items, when its storage is full).
  bool Store(const ListingItem& item);

  // Whether some item lists the name (bare, or blank-padded to 12 as a field), its letters
  // compared by `letter_case`.
  bool Lists(std::string_view name, LetterCase letter_case) const;

 private:
  // What a stored name is to the items that stored it.
  enum Role : std::uint8_t {
    kFieldName = 1,  // the name a 12-column field lists: the field without its padding blanks
    kFirstWord = 2,  // the first word of a head; its value chains the heads' rests
  };

  // Stores a head's first word and its rest; `field_name` (stored as `field_ref`) is the same
  // item's field name, which the first word mostly is. False when the storage is full.
  bool AddHead(std::string_view head, std::string_view field_name, NameArena::Ref field_ref);
  // Whether `is_it` holds for a stored spelling of `name` under the letter rule.
  template <class Test>
  bool AnySpelling(std::string_view name, LetterCase letter_case, Test is_it) const {
    if (letter_case == LetterCase::Ignored) return names_.AnyIgnoringCase(name, is_it);
    const NameArena::Ref ref = names_.FindExact(name);
    return ref != 0 && is_it(ref);
  }
  bool FieldListed(std::string_view name, LetterCase letter_case) const;
  bool BeginningListed(std::string_view name, LetterCase letter_case) const;
  // Whether a rest in the chain from `first` begins with `rest`, followed by a blank, a tab or
  // its end.
  bool RestsList(std::uint32_t first, std::string_view rest, LetterCase letter_case) const;
  // A head's rest behind its first word: [next of the chain (4 bytes)][length (1)][bytes].
  std::string_view Rest(std::uint32_t at) const;
  std::uint32_t NextRest(std::uint32_t at) const;

  std::size_t capacity_;
  std::size_t stored_ = 0;  // the items stored
  NameArena names_;
  // The rests of the heads longer than their first word, chained per first word through the
  // value of its name: a rest's offset plus 1, 0 ends the chain.
  ByteArena rests_;
};

// Opens the listing (path rule) for reading. A refusal stops the run by the rule of the
// listing's open (RunErrorFor, Operation::OpenListing), its line naming the listing as typed.
FileHandle OpenListing(FileSystem& file_system, const std::string& listing_path);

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
