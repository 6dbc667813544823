#include "platform/windows/dos_time_windows.h"

#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

// 1980-01-01 00:00:00 and 2108-01-01 00:00:00 as FILETIMEs: the span DOS can show.
constexpr std::uint64_t kFirstDosDay = 119600064000000000u;
constexpr std::uint64_t kPastLastDosDay = 159992928000000000u;

FILETIME AsFileTime(std::uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(value);
  time.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return time;
}

std::uint64_t AsNumber(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The local time of a UTC FILETIME with the offset in force at that moment (summer time in
// July even when it is winter now), as Explorer and the POSIX build show it: the zone's rule
// of the time's own year, else (no rule for that year) the rule in force today.
// FileTimeToLocalFileTime would take today's offset.
bool LocalFileTime(const FILETIME& utc, FILETIME& local, ZoneRules& rules) {
  SYSTEMTIME utc_parts;
  SYSTEMTIME local_parts;
  return FileTimeToSystemTime(&utc, &utc_parts) &&
         SystemTimeToTzSpecificLocalTime(rules.Of(utc_parts.wYear), &utc_parts, &local_parts) &&
         SystemTimeToFileTime(&local_parts, &local);
}

}  // namespace

bool SystemYearRule(std::uint16_t year, TIME_ZONE_INFORMATION& rule) {
  return GetTimeZoneInformationForYear(year, nullptr, &rule) != 0;
}

const TIME_ZONE_INFORMATION* ZoneRules::Of(std::uint16_t year) {
  auto known = known_.find(year);
  if (known == known_.end()) {
    TIME_ZONE_INFORMATION rule{};
    std::optional<TIME_ZONE_INFORMATION> found;
    if (lookup_(year, rule)) found = rule;
    known = known_.emplace(year, found).first;
  }
  return known->second ? &*known->second : nullptr;
}

DosStamp DosStampOfFileTime(std::uint64_t utc_file_time, ZoneRules& rules) {
  const FILETIME utc = AsFileTime(utc_file_time);
  FILETIME local;
  if (!LocalFileTime(utc, local, rules)) {
    return utc_file_time < kFirstDosDay ? kFirstDosStamp : kLastDosStamp;
  }
  // Checked here: not every FileTimeToDosDateTime refuses the years after 2107.
  if (AsNumber(local) < kFirstDosDay) return kFirstDosStamp;
  if (AsNumber(local) >= kPastLastDosDay) return kLastDosStamp;
  WORD date = 0;
  WORD time = 0;
  if (!FileTimeToDosDateTime(&local, &date, &time)) return kLastDosStamp;
  return {date, time};
}

}  // namespace velto::windows
