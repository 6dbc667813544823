#pragma once
// Modification times as DOS date and time words, in local time, converted cheaply: the
// offset from UTC is kept per span over which it does not change.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos_stamp.h"

namespace velto::posix {

// Converts seconds since the epoch (UTC) to local DOS stamps. Keeps the spans of constant UTC
// offset met so far, each found around a conversion that fell outside the others, so a walk
// asks the C library only a few hundred times however many stamps it converts (its first few
// conversions ask it directly). Exact as long
// as the zone's offset changes at most once a day.
class LocalTimeCache {
 public:
  // Seconds rounded down to even; before 1980 gives 1 Jan 1980 00:00:00, after 2107 gives
  // 31 Dec 2107 23:59:58.
  DosStamp Convert(std::int64_t seconds);

 private:
  // UTC seconds from `start` up to, not including, `end`, over which local time is UTC plus
  // `offset`.
  struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t offset = 0;
  };
  // The span around `seconds`, reaching out at most about two months each way; false when the
  // C library cannot convert `seconds`.
  static bool SpanAround(std::int64_t seconds, Span& span);

  std::vector<Span> spans_;  // by start
  std::size_t direct_ = 0;   // the conversions asked of the C library one by one
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace velto::posix
