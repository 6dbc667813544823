#pragma once
// Modification times as local DOS date and time words, the way Windows itself converts them.

#include <cstdint>

namespace velto::windows {

// A DOS date word and time word.
struct DosStamp {
  std::uint16_t date = 0;  // (year-1980)<<9 | month<<5 | day
  std::uint16_t time = 0;  // hour<<11 | minute<<5 | second/2
};

// A FILETIME (100 ns since 1601, UTC) in local time, seconds rounded down to even; before 1980
// gives 1 Jan 1980 00:00:00, after 2107 gives 31 Dec 2107 23:59:58.
DosStamp DosStampOfFileTime(std::uint64_t utc_file_time);

}  // namespace velto::windows
