#include "dosservice/directory_search.h"

namespace velto {

namespace {

// The find service's status as the routines hand it on: 0, or the DOS error code.
std::int16_t StatusCode(DosStatus status) {
  return static_cast<std::int16_t>(status.error);
}

}  // namespace

void DirectorySearch::FindFirstEntry(const std::string& pattern, const std::int16_t& attribute,
                                     std::int16_t& result, const DetailsNotNeeded& skip_details) {
  const std::string_view file_spec = std::string_view(pattern).substr(0, pattern.find('\0'));
  if (file_spec.empty()) {
    result = -1;  // nothing to search for
    return;
  }
  FindData entry;
  const DosStatus status =
      file_system_.FindFirst(file_spec, static_cast<std::uint16_t>(attribute), skip_details, entry);
  if (status.ok()) record_ = {entry.attribute, entry.time, entry.date, entry.size, entry.name};
  result = StatusCode(status);
}

void DirectorySearch::FindNextEntry(std::int16_t& result) {
  FindData entry;
  const DosStatus status = file_system_.FindNext(entry);
  if (status.ok()) record_ = {entry.attribute, entry.time, entry.date, entry.size, entry.name};
  result = StatusCode(status);
}

void DirectorySearch::GetEntryName(std::string& name, std::int16_t& count) const {
  if (name.size() < 12) {
    count = -1;
    return;
  }
  // A name longer than the text (never on DOS, where names have at most 12 characters)
  // widens the text instead of being cut.
  if (record_.name.size() > name.size()) name.resize(record_.name.size());
  name.replace(0, record_.name.size(), record_.name);
  count = static_cast<std::int16_t>(record_.name.size());
}

void DirectorySearch::GetEntryDate(std::int16_t& month, std::int16_t& day,
                                   std::int16_t& year) const {
  const unsigned w = record_.date;
  day = static_cast<std::int16_t>(w & 31u);
  year = static_cast<std::int16_t>((w >> 9) + 1980u);
  month = static_cast<std::int16_t>((w >> 5) & 15u);
}

void DirectorySearch::GetEntryTime(std::int16_t& hour, std::int16_t& minute,
                                   std::int16_t& second) const {
  const unsigned w = record_.time;
  hour = static_cast<std::int16_t>(w >> 11);
  second = static_cast<std::int16_t>((w & 31u) * 2u);
  minute = static_cast<std::int16_t>((w >> 5) & 63u);
}

void DirectorySearch::GetEntrySize(std::uint64_t& size) const {
  size = record_.size;
}

}  // namespace velto
