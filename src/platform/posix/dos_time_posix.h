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
// conversions ask it directly). Once spans take over, two tables of about 137 KiB together
// keep the offset of each UTC day that a kept span covers whole and the date word of each
// local day met, so most stamps cost two lookups. Exact as long as the zone's offset changes
// at most once a day.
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
  // The span around `seconds`, reaching out at most about three weeks each way; false when
  // the C library cannot convert `seconds`. Its probes that fall in a kept span take their
  // offset from it, the rest ask the C library.
  bool SpanAround(std::int64_t seconds, Span& span) const;
  // The kept span that starts last at or before `seconds`, if it holds `seconds`; else null.
  const Span* SpanHolding(std::int64_t seconds) const;
  // The offset at `seconds`, from the kept spans when one holds it, else from the C library;
  // false when the library cannot convert `seconds`.
  bool OffsetAt(std::int64_t seconds, std::int64_t& offset) const;
  // Convert for a stamp whose UTC day has no offset noted: asks the C library for the walk's
  // first conversions, goes by the spans for the rest.
  DosStamp ConvertOnUnknownDay(std::int64_t seconds);
  // The offset at `seconds` as the kept spans give it, finding and keeping a new span when
  // none holds `seconds`; false when the C library cannot convert `seconds`.
  bool OffsetBySpans(std::int64_t seconds, std::int64_t& offset);
  // Notes the span's offset for each UTC day it covers whole, so later stamps of that day
  // skip the spans; a day no span covers whole (an offset changes in it) keeps asking them.
  void Remember(const Span& span);
  // The stamp of a local time in seconds since the epoch, its date word from a table filled
  // as the days are met.
  DosStamp StampOf(std::int64_t local_seconds);
  // StampOf for a local day not met before: works the date out and notes its word.
  DosStamp StampOfNewDay(std::int64_t local_seconds);

  std::vector<Span> spans_;  // by start
  std::size_t direct_ = 0;   // the conversions asked of the C library one by one
  // Per UTC day from the first a stamp can need, once spans take over: 1 + the index in
  // `offsets_` of the day's offset, or 0 where no kept span covers the whole day.
  std::vector<std::uint8_t> days_;
  std::vector<std::int64_t> offsets_;  // the distinct offsets `days_` names, at most 255
  // Per local day from 1 Jan 1980 to 31 Dec 2107, once spans take over: its date word, or 0
  // (no date's word) until the day is first met.
  std::vector<std::uint16_t> dates_;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace velto::posix
