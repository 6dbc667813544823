#pragma once
// Walks the ordinary files of the current directory (the DOS search for "*.*" with attribute
// 0), one at a time: the directory listed once through the file system, put in the walk's
// order here, and an entry's status read only when the caller asks for it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/directory_listing.h"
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
  // nothing is there).
  DosStatus FindFirstEntry();
  // Continues the search: ok when a further entry was found; NoMoreFiles at the end.
  DosStatus FindNextEntry();

  // The entry last found, as the system gives it to a DOS program.
  std::string_view GetEntryName() const { return listing_.Given(at_); }
  // For a look-alike (another entry of the directory has the same name ignoring case by the
  // system's rule), its name as spelled on the system; empty for every other entry.
  std::string_view GetEntrySpelling() const { return listing_.Spelled(at_); }
  // The entry's name as it stands on the disk, which opens it and lists it without a
  // look-alike.
  std::string_view GetEntryDiskName() const { return listing_.Name(at_); }

  // Reads the entry's status (size, date, time, attributes, a stranger's link),
  // once per entry. Ok when read; FileNotFound when the entry is no ordinary file after all
  // (gone since the directory was read): the walk passes over it; PathNotFound when the
  // directory itself is gone.
  DosStatus ReadEntryStatus() { return status_read_ ? DosStatus() : ReadStatusNow(); }
  // The status: all 0 (a date and time word of 0) until ReadEntryStatus has read it.
  EntryDate GetEntryDate() const;
  EntryTime GetEntryTime() const;
  // The last change in seconds since 1970 UTC, past 2107 too: 0 until the status is read.
  std::int64_t GetEntryModifiedSeconds() const { return status_.modified_seconds; }
  // The full size: the record's two 16-bit words describe only the low 32 bits.
  std::uint64_t GetEntrySize() const { return status_.size; }
  // The DOS attribute bits: the read's, with the status's once read.
  std::uint8_t GetEntryAttributes() const {
    return static_cast<std::uint8_t>(listing_.Attributes(at_) | status_.attributes);
  }
  // For a stranger's link, delivered as the link itself and never to be opened: its owner.
  std::optional<std::uint32_t> GetUnfollowedLinkOwner() const {
    return status_.unfollowed_link_owner;
  }
  // The entry's device and inode as its status read them, or empty (not read, or a system
  // whose status does not tell them).
  std::optional<FileIdentity> GetEntryIdentity() const {
    if (!status_read_ || !status_.identified) return std::nullopt;
    return FileIdentity{status_.device, status_.inode, 0, false, {}};
  }

 private:
  // Finds the first entry from `next_` on that is an ordinary file: an undecided one (a link)
  // is told by its status. NoMoreFiles at the end; the end and a refusal leave the entry
  // found last as it was.
  DosStatus Settle();
  // Ends the walk: the directory's room given back, the entry found last kept.
  void End();
  // ReadEntryStatus for an entry whose status is not read yet.
  DosStatus ReadStatusNow();
  // Reads the status of entry `index` into `into`, as ReadEntryStatus answers.
  DosStatus StatusAt(std::size_t index, EntryStatus& into);

  FileSystem& file_system_;
  DirectoryListing listing_;
  std::size_t at_ = 0;    // the entry found last
  std::size_t next_ = 0;  // where the search goes on
  bool walking_ = false;
  // The status of the entry at `at_`, when `status_read_`.
  EntryStatus status_;
  bool status_read_ = false;
};

}  // namespace velto
