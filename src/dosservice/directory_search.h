#pragma once
// Walks the ordinary files of the current directory (the DOS search for "*.*" with attribute
// 0), one at a time, through the one private search record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace velto {

// An entry's date and time as the DOS words hold them.
struct EntryDate {
  int month = 0;
  int day = 0;
  int year = 0;
};
struct EntryTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class DirectorySearch {
 public:
  explicit DirectorySearch(FileSystem& file_system) : file_system_(file_system) {}

  // Starts the walk: ok when an entry was found, else the file system's error (2, 3 or 18 when
  // nothing is there). The entries `skip_details` names may come without date, time and size.
  DosStatus FindFirstEntry(const DetailsNotNeeded& skip_details = {});
  // Continues the search: ok when a further entry was found.
  DosStatus FindNextEntry();

  // The entry last found, as the system gives it to a DOS program.
  std::string_view GetEntryName() const { return record_.name; }
  // For a look-alike (another entry of the directory has the same name ignoring ASCII case),
  // its name as spelled on the system; empty for every other entry.
  std::string_view GetEntrySpelling() const { return record_.spelled; }
  // The entry's name as it stands on the disk, which opens it and lists it without a
  // look-alike.
  std::string_view GetEntryDiskName() const {
    return record_.disk_name.empty() ? record_.name : record_.disk_name;
  }
  EntryDate GetEntryDate() const;
  EntryTime GetEntryTime() const;
  // The full size: the record's two 16-bit words describe only the low 32 bits.
  std::uint64_t GetEntrySize() const { return record_.size; }
  // False for an entry that the walk's `skip_details` named (it has no date, time or size):
  // the caller's answer for that name is already known.
  bool EntryDescribed() const { return record_.described; }
  // True when the walk asked `skip_details` of the entry: EntryDescribed() is then the caller's
  // own answer for its name, true where the details were needed.
  bool DetailsAsked() const { return record_.details_asked; }
  // For a stranger's link, delivered as the link itself and never to be opened: its owner.
  std::optional<std::uint32_t> GetUnfollowedLinkOwner() const {
    return record_.unfollowed_link_owner;
  }
  // The entry's identity as the walk read it (FindData::identity), or empty.
  const std::optional<FileIdentity>& GetEntryIdentity() const { return record_.identity; }

 private:
  FileSystem& file_system_;
  // The find-data area of the search: the entry last found, which the file system writes in
  // place, its strings' storage kept from entry to entry.
  FindData record_;
};

}  // namespace velto
