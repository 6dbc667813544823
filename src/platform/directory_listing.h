#pragma once
// A directory's entries as values: what a system's directory read gives (each name as on the
// disk and what the read tells of its kind), and the walk's order of them, made once above the
// systems by the DOS rules: the names as given, the ordinary entries only, their byte order,
// the look-alikes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_stamp.h"
#include "platform/name_case.h"

namespace velto {

// What a directory read tells of an entry before its status is read.
enum class EntryKind : std::uint8_t {
  Settled,    // the attribute bits the read gave are all the walk needs to know
  Undecided,  // a link, or a type the read does not give: its status decides
};

// What the status of one entry tells, read only for the entries the run asks about.
struct EntryStatus {
  // The DOS attribute bits of what the entry is now (a link followed, or a stranger's link
  // taken as itself), read-only among them.
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;  // the full 64-bit size
  DosStamp stamp;          // the last change, in local time
  // The same last change in whole seconds since 1 January 1970 UTC, as the system keeps it:
  // unlike the stamp it holds a date past 2107 and the odd second, so that a file dated later
  // than the run's start is told in whole seconds (Clock::SecondsNow).
  std::int64_t modified_seconds = 0;
  // A stranger's symbolic link (FollowsLinkOf), taken as the link itself: its owner. The
  // size and stamp are then the link's own, and nothing may open its name.
  std::optional<std::uint32_t> unfollowed_link_owner;
  // The file's device and inode, as this status read them (a followed link's target's, a
  // stranger's link's own), when `identified`: no one need look the name up again, which a
  // stranger could aim elsewhere meanwhile. Not identified where a system's status does not
  // tell them.
  bool identified = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The entries of one directory: filled by a system's read (Add), then put in the walk's order
// (OrderForWalk). Names are kept in one arena, each followed by a NUL, so that a million
// entries cost their bytes and 16 more each.
class DirectoryListing {
 public:
  // --- Filled by the system's read. ---

  // Empties the listing and gives its room back.
  void Release();
  // Room for about this many bytes of names and entries, so that a big directory is read
  // without the copies of growing.
  void Reserve(std::size_t name_bytes, std::size_t entries);
  // One entry as the read gives it: its name as on the disk (no NUL in it; "." and ".." are
  // never added), the DOS attribute bits the read shows (hidden, system, directory), and
  // whether its status decides what it is.
  // Inline: the read adds every entry of a big directory.
  void Add(std::string_view name, std::uint8_t attributes, EntryKind kind) {
    Entry entry{};
    entry.offset = names_.size();
    entry.length = name.size();
    entry.attributes = attributes & 0x1F;
    entry.undecided = kind == EntryKind::Undecided;
    names_.insert(names_.end(), name.begin(), name.end());
    names_.push_back('\0');
    entries_.push_back(entry);
  }

  // --- Above the systems. ---

  // Keeps entry i alone (it becomes entry 0) and gives the room of the others back: a walk
  // that has ended keeps its last entry, not the directory.
  void KeepOnly(std::size_t i);

  // Keeps the entries that may be ordinary files (IsOrdinaryEntry of what the read showed;
  // an undecided entry stays for its status to tell), works out each name as given
  // (NameAsGiven), sorts by it and then by the name (WalksBefore), and marks the look-alikes
  // by `rule` (MarkLookAlikes). Once per read.
  void OrderForWalk(const CaseRule& rule);

  std::size_t size() const { return entries_.size(); }
  // Entry i's name as on the disk, NUL-ended in the listing (the system's status call takes
  // it as it stands).
  std::string_view Name(std::size_t i) const { return NameOf(entries_[i]); }
  // Entry i's name as a DOS program is given it (after OrderForWalk).
  std::string_view Given(std::size_t i) const { return GivenOf(entries_[i]); }
  // For a look-alike, its name as spelled on the system; empty for every other entry.
  std::string_view Spelled(std::size_t i) const {
    return entries_[i].look_alike ? NameOf(entries_[i]) : std::string_view();
  }
  std::uint8_t Attributes(std::size_t i) const { return entries_[i].attributes; }
  // Asks the processor to fetch entry i's names ahead of their use.
  void Prefetch(std::size_t i) const { __builtin_prefetch(names_.data() + entries_[i].offset); }
  EntryKind Kind(std::size_t i) const {
    return entries_[i].undecided ? EntryKind::Undecided : EntryKind::Settled;
  }

 private:
  // An entry: its names lie in `names_` at `offset` (the name and a NUL, then, when it
  // differs, the length of the name as given in two bytes and that name); `prefix` is the
  // sort key: eight bytes of the name as given, big-endian, from behind the part that all
  // names share.
  struct Entry {
    std::uint64_t prefix;
    std::uint64_t offset : 40;
    std::uint64_t length : 16;
    std::uint64_t attributes : 5;  // the DOS bits up to the directory's (0x10)
    std::uint64_t undecided : 1;
    std::uint64_t given_stored : 1;
    std::uint64_t look_alike : 1;  // another entry's name equals this one's ignoring case
  };

  std::string_view NameOf(const Entry& entry) const {
    return {names_.data() + entry.offset, entry.length};
  }
  std::string_view GivenOf(const Entry& entry) const {
    if (!entry.given_stored) return NameOf(entry);
    // Behind the name and its NUL: the length of the name as given in two bytes, then that
    // name.
    const char* given = names_.data() + entry.offset + entry.length + 1;
    return {given + 2, std::size_t{static_cast<unsigned char>(given[0])} |
                           std::size_t{static_cast<unsigned char>(given[1])} << 8};
  }
  // Drops the entries that cannot be ordinary and notes the names as given that differ.
  void KeepOrdinary();
  // The length of the start that the names as given all share.
  std::size_t CommonPrefixLength() const;
  // Orders a run of entries of one prefix by the names.
  void OrderRun(Entry* first, Entry* last);
  // Marks the look-alikes among entries [first, last), which stand in walk order.
  void MarkAmong(Entry* first, Entry* last, const CaseRule& rule);

  std::vector<char> names_;
  std::vector<Entry> entries_;
};

}  // namespace velto
