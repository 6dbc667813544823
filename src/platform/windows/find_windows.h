#pragma once
// The directory read of Windows: the current directory read once with FindFirstFileExW into a
// DirectoryListing (each name with the attributes Windows gives), the size and time the read
// gave kept for the status of the entries the run asks about.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/directory_listing.h"
#include "platform/dos_types.h"
#include "platform/windows/dos_time_windows.h"

namespace velto::windows {

class DirectoryReader {
 public:
  // Reads `directory` (a full path: the run's current directory) into `listing`;
  // PathNotFound when it no longer exists.
  DosStatus Read(const std::wstring& directory, DirectoryListing& listing);
  // The status of entry `index` of the listing Read filled, as the read gave it.
  DosResult<EntryStatus> Status(const DirectoryListing& listing, std::size_t index) const;

 private:
  // What the read gave of an entry beyond its name.
  struct KeptStatus {
    std::uint8_t attributes = 0;
    std::uint64_t write_time = 0;
    std::uint64_t size = 0;
  };

  std::unordered_map<std::string, KeptStatus> statuses_;  // by the name as on the disk
  // The zone's rules of the years this run's entries were asked in: the reader's own, so that
  // runs at once share no cache.
  mutable ZoneRules zone_rules_;
};

}  // namespace velto::windows
