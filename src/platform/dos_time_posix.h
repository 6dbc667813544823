#pragma once
// Modification times as DOS date and time words, in local time, converted cheaply: the
// offset from UTC is kept per hour, which a directory of a million files mostly shares.

#include <array>
#include <cstdint>

namespace velto::posix {

// A DOS date word and time word.
struct DosStamp {
  std::uint16_t date = 0;  // (year-1980)<<9 | month<<5 | day
  std::uint16_t time = 0;  // hour<<11 | minute<<5 | second/2
};

// Converts seconds since the epoch (UTC) to local DOS stamps. Exact across DST changes: an
// hour whose offset differs at its two ends is converted by the C library for each time.
class LocalTimeCache {
 public:
  // Seconds rounded down to even; before 1980 gives 1 Jan 1980 00:00:00, after 2107 gives
  // 31 Dec 2107 23:59:58.
  DosStamp Convert(std::int64_t seconds);

 private:
  // The local time minus UTC for one UTC hour (hours since the epoch); INT64_MIN when empty.
  struct Slot {
    std::int64_t hour = INT64_MIN;
    std::int64_t offset = 0;
  };
  static constexpr std::size_t kSlots = 1024;
  std::array<Slot, kSlots> slots_{};
};

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace velto::posix
