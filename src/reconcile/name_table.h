#pragma once
// The listing's keys in memory and the lookup of a directory entry's name among them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/statement.h"
#include "platform/file_system.h"
#include "reconcile/listed_names.h"
#include "reconcile/listing_reader.h"
#include "reconcile/name_arena.h"
#include "reconcile/path_rule.h"

namespace velto {

// Where a table reads back the heads it did not keep in memory: the listing it was loaded from.
class HeadSource {
 public:
  virtual ~HeadSource() = default;
  // Whether the listing can be read again later (a disk file, not a pipe or a device). Asked
  // once, while the listing is being loaded, when the heads kept outgrow their room.
  virtual bool CanReadAgain() = 0;
  // Calls `visit(head)` for the head of each item that begins a line at one of `offsets`
  // (bytes into the listing, ascending), all of them of the first word `first_word` in one
  // spelling or several equal ignoring case, until one call returns true; whether one did. A
  // listing that is no longer the one loaded, or that cannot be read, stops the run.
  virtual bool AnyHead(std::span<const std::uint64_t> offsets, std::string_view first_word,
                       const std::function<bool(std::string_view head)>& visit) = 0;
};

// The names the items of the listing list (listed_names.h), kept as they are spelled in one
// arena: every name once, found through an open-addressing index exactly or ignoring case,
// so that a lookup costs the same against 10 items or a million and an item costs its bytes.
//
// A head's text behind its first word (its rest) matters only to a name with a blank or a tab
// in it. The rests are kept in memory up to a room of their own; beyond it, where the listing
// can be read again, a rest is kept as its item's place in the listing and read back when a
// name needs it, so that a big listing costs its names and not its lines.
class NameTable {
 public:
  static constexpr std::size_t kCapacity = 1'000'000;
  // The bytes of rests kept in memory before the table asks to read them back instead: more
  // than a board of some thousand files needs, so that its run never reads the listing again.
  static constexpr std::size_t kRestsInMemory = std::size_t{1} << 20;
  // No place in the listing: the item's rest is kept in memory.
  static constexpr std::uint64_t kNoOffset = UINT64_MAX;

  // A table that holds up to `capacity` items, and up to `rests_in_memory` bytes of rests in
  // memory once it has a HeadSource, and compares names ignoring case by `rule`.
  explicit NameTable(std::size_t capacity = kCapacity, std::size_t rests_in_memory = kRestsInMemory,
                     CaseRule rule = {})
      : capacity_(capacity), rests_in_memory_(rests_in_memory), rule_(rule), names_(rule) {}

  // The most items the table holds.
  std::size_t Capacity() const { return capacity_; }
  // The items stored that list a name (a key that is not all blanks, or a first word).
  std::size_t NamingItems() const { return naming_; }
  // Forgets every item and the head source; the capacity, the room for rests and the case
  // rule stay, and the first block of each arena is kept for the next load.
  void Clear();
  // Forgets every item and the head source, as Clear does, and compares names ignoring case by
  // `rule` from now on.
  void CompareBy(CaseRule rule);
  // Where the rests beyond their room in memory may be read back from.
  void ReadRestsBackFrom(std::unique_ptr<HeadSource> source) { source_ = std::move(source); }
  // Stores the names the item lists: its key as a 12-column field, and its head when it begins
  // a line; `offset` is the item's place in the listing (ItemStart::offset). False, and nothing
  // stored, when the table already holds its capacity of items (or, beyond any listing of a
  // million items, when its storage is full).
  bool Store(const ListingItem& item, std::uint64_t offset = kNoOffset);

  // Makes the table ready for lookups from several threads at once: its index placed now
  // (NameArena::Place), so that a lookup changes nothing but the read-backs of rests, which
  // their source serves one at a time.
  void PlaceIndex() const { names_.Place(); }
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
  bool AddHead(std::string_view head, std::string_view field_name, NameArena::Ref field_ref,
               std::uint64_t offset);
  // A rest kept: in memory, or as its item's place in the listing; 0 when the storage is full.
  std::uint32_t KeepRest(std::string_view rest, std::uint64_t offset);
  // Whether `is_it` holds for a stored spelling of `name` under the letter rule.
  template <class Test>
  bool AnySpelling(std::string_view name, LetterCase letter_case, Test is_it) const {
    if (letter_case == LetterCase::Ignored) return names_.AnyIgnoringCase(name, is_it);
    const NameArena::Ref ref = names_.FindExact(name);
    return ref != 0 && is_it(ref);
  }
  bool FieldListed(std::string_view name, LetterCase letter_case) const;
  bool BeginningListed(std::string_view name, LetterCase letter_case) const;
  // Whether a rest of the first word `ref` kept in memory begins with `rest`, followed by a
  // blank, a tab or its end; the places of its rests kept in the listing are added to
  // `in_listing`, for the caller to read back.
  bool RestsList(NameArena::Ref ref, std::string_view rest, LetterCase letter_case,
                 std::vector<std::uint64_t>& in_listing) const;

  // A kept rest is a value of its first word: an offset in the listing below 2 GiB with this
  // bit, else a record [length (1)][bytes] in `rests_`, its offset plus 1.
  static constexpr std::uint32_t kInListing = 0x8000'0000;

  std::size_t capacity_;
  std::size_t rests_in_memory_;
  std::size_t stored_ = 0;      // the items stored
  std::size_t naming_ = 0;      // of them, those that list a name
  std::size_t rest_bytes_ = 0;  // the bytes of the rests kept in memory
  CaseRule rule_;
  NameArena names_;
  ByteArena rests_;
  std::unique_ptr<HeadSource> source_;
  bool asked_ = false;      // whether the source was asked CanReadAgain
  bool read_back_ = false;  // its answer: the rests from then on are read back
};

// Opens the listing (path rule) for reading. A refusal stops the run by the rule of the
// listing's open (RunErrorFor, Operation::OpenListing), its line naming the listing as typed.
OpenFile OpenListing(FileSystem& file_system, const RunPath& listing_path);
// The same for the listing's full path, made already (MakeFullPath).
OpenFile OpenListingAt(FileSystem& file_system, const std::string& full_path,
                       const std::string& listing_path);

// Opens the listing (path rule) as file 1, reads every item into the table, calls
// `item_stored` after each key is stored (the reading indicator), closes file 1. The table
// reads its rests back from the listing (ListingHeads) when it must. Raises the
// listing's run-time errors; the file is never left open. The console's requests are checked
// at every statement and at every read of the file, in the statement at hand.
void LoadNameTable(FileSystem& file_system, StatementCheck& check, const RunPath& listing,
                   NameTable& table, const std::function<void()>& item_stored);

// Whether the listing names the directory entry `given` (its name as given, blank-padded or
// bare). The look-alike rule: an entry with a look-alike in its directory, another entry whose
// name equals its own ignoring case, comes with `spelled`, its name as spelled on the
// system, and is listed only by a listing name spelled exactly so; every other entry is
// listed by its name in either case.
bool IsNameListed(const NameTable& table, std::string_view given, std::string_view spelled = {});

}  // namespace velto
