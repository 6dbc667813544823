#include "dosservice/directory_search.h"

namespace velto {

DosStatus DirectorySearch::FindFirstEntry(std::string_view pattern, std::uint16_t attribute,
                                          const DetailsNotNeeded& skip_details) {
  if (pattern.empty()) return {DosError::FileNotFound};  // nothing to search for
  FindData entry;
  return Keep(file_system_.FindFirst(pattern, attribute, skip_details, entry), entry);
}

DosStatus DirectorySearch::FindNextEntry() {
  FindData entry;
  return Keep(file_system_.FindNext(entry), entry);
}

DosStatus DirectorySearch::Keep(DosStatus status, FindData& entry) {
  if (status.ok()) {
    record_ = {entry.time, entry.date, entry.size, std::move(entry.name), std::move(entry.spelled)};
  }
  return status;
}

EntryDate DirectorySearch::GetEntryDate() const {
  const unsigned w = record_.date;
  return {static_cast<int>((w >> 5) & 15u), static_cast<int>(w & 31u),
          static_cast<int>((w >> 9) + 1980u)};
}

EntryTime DirectorySearch::GetEntryTime() const {
  const unsigned w = record_.time;
  return {static_cast<int>(w >> 11), static_cast<int>((w >> 5) & 63u),
          static_cast<int>((w & 31u) * 2u)};
}

}  // namespace velto
