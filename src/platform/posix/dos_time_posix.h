#pragma once
// Modification times as DOS date and time words, in local time, converted cheaply: the
// offset from UTC is kept per span over which it does not change, in a table the places of a
// board run share.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dos_stamp.h"
#include "platform/non_copyable.h"

namespace velto::posix {

// What the local-time caches of several places share: the spans of constant UTC offset found so
// far, the offset of each UTC day a kept span covers whole and the date word of each local day
// met (two tables of about 137 KiB together). Looked up by many threads at once without a lock
// and without the C library (whose time-zone lock every conversion would take); a span is
// found, once for all the caches, under the table's own lock. Made for one zone: a cache made
// after the zone changed needs a table of its own.
class ZoneTable : NonCopyable {
 public:
  ZoneTable();
  ~ZoneTable();

 private:
  friend class LocalTimeCache;
  // UTC seconds from `start` up to, not including, `end`, over which local time is UTC plus
  // `offset`.
  struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t offset = 0;
  };
  // The offset of the UTC day of `seconds` when a kept span covers it whole; false else.
  bool KnownDay(std::int64_t seconds, std::int64_t& offset) const;
  // The span around `seconds`, reaching out at most about three weeks each way; false when
  // the C library cannot convert `seconds`. Its probes that fall in a kept span take their
  // offset from it, the rest ask the C library. Under the lock.
  bool SpanAround(std::int64_t seconds, Span& span) const;
  // The kept span that starts last at or before `seconds`, if it holds `seconds`; else null.
  const Span* SpanHolding(std::int64_t seconds) const;
  // The offset at `seconds`, from the kept spans when one holds it, else from the C library;
  // false when the library cannot convert `seconds`. Under the lock.
  bool OffsetAt(std::int64_t seconds, std::int64_t& offset) const;
  // The offset at `seconds` as the kept spans give it, finding and keeping a new span when
  // none holds `seconds`; false when the C library cannot convert `seconds`. Takes the lock.
  bool OffsetBySpans(std::int64_t seconds, std::int64_t& offset);
  // Notes the span's offset for each UTC day it covers whole, so later stamps of that day
  // skip the spans; a day no span covers whole (an offset changes in it) keeps asking them.
  void Remember(const Span& span);
  // The stamp of a local time in seconds since the epoch, its date word from a table filled
  // as the days are met.
  DosStamp StampOf(std::int64_t local_seconds);
  std::mutex mutex_;         // finding and keeping a span
  std::vector<Span> spans_;  // by start, under the lock
  // Per UTC day from the first a stamp can need: 1 + the index in `offsets_` of the day's
  // offset, or 0 where no kept span covers the whole day. Stored after the offset it names.
  std::unique_ptr<std::atomic<std::uint8_t>[]> days_;
  std::array<std::int64_t, 255> offsets_{};  // the distinct offsets `days_` names
  std::size_t offset_count_ = 0;             // under the lock
  // Per local day from 1 Jan 1980 to 31 Dec 2107: its date word, or 0 (no date's word) until
  // the day is first met; racing threads store the same word.
  std::unique_ptr<std::atomic<std::uint16_t>[]> dates_;
};

// Converts seconds since the epoch (UTC) to local DOS stamps. Its first few conversions ask the
// C library directly (a small walk pays for no span's search); the rest go by the zone's table
// (ZoneTable), shared with the other places' caches when given, so most stamps cost two
// lookups and a walk asks the C library only a few hundred times however many stamps it
// converts. Exact as long as the zone's offset changes at most once a day.
class LocalTimeCache {
 public:
  // With a table of its own, or the one several caches of one zone share.
  explicit LocalTimeCache(std::shared_ptr<ZoneTable> zone = nullptr);

  // Seconds rounded down to even; before 1980 gives 1 Jan 1980 00:00:00, after 2107 gives
  // 31 Dec 2107 23:59:58.
  DosStamp Convert(std::int64_t seconds);

 private:
  // Convert for a stamp whose UTC day has no offset noted: asks the C library for the first
  // conversions, goes by the spans for the rest.
  DosStamp ConvertOnUnknownDay(std::int64_t seconds);

  std::shared_ptr<ZoneTable> zone_;  // made at the first conversion past the direct ones
  std::size_t direct_ = 0;           // the conversions asked of the C library one by one
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace velto::posix
