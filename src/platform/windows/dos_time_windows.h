#pragma once
// Modification times as local DOS date and time words, the way Windows itself converts them.

#include <cstdint>
#include <map>
#include <optional>

#include "platform/dos_stamp.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {

// Finds the zone's rule of one year (its offsets and its changes of summer time); false when
// the system has none for that year.
using YearRuleLookup = bool (*)(std::uint16_t year, TIME_ZONE_INFORMATION& rule);

// GetTimeZoneInformationForYear of the zone in force.
bool SystemYearRule(std::uint16_t year, TIME_ZONE_INFORMATION& rule);

// The zone's rules by year, each asked of the system once: a walk meets the same few years
// again and again.
class ZoneRules {
 public:
  explicit ZoneRules(YearRuleLookup lookup = SystemYearRule) : lookup_(lookup) {}
  // The rule of `year`, or null when the system has none: today's rule applies then.
  const TIME_ZONE_INFORMATION* Of(std::uint16_t year);

 private:
  YearRuleLookup lookup_;
  std::map<std::uint16_t, std::optional<TIME_ZONE_INFORMATION>> known_;
};

// A FILETIME (100 ns since 1601, UTC) in local time by the zone's rule of the time's own year
// (1990's end of summer time for a file of 1990, not this year's), seconds rounded down to
// even; before 1980 gives 1 Jan 1980 00:00:00, after 2107 gives 31 Dec 2107 23:59:58.
DosStamp DosStampOfFileTime(std::uint64_t utc_file_time, ZoneRules& rules);

// A FILETIME in whole seconds since 1 January 1970 UTC (rounded down), as EntryStatus and
// Clock::SecondsNow count them.
constexpr std::int64_t SecondsOfFileTime(std::uint64_t utc_file_time) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kSeconds1601To1970 = 11'644'473'600;
  return static_cast<std::int64_t>(utc_file_time / kTicksPerSecond) - kSeconds1601To1970;
}

}  // namespace velto::windows
