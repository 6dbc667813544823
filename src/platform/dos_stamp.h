#pragma once
// A file's date and time as DOS keeps them: a date word and a time word, packed and unpacked
// here alone.

#include <cstdint>

namespace velto {

// The fields of a stamp as a calendar reads them; the seconds even.
struct DosDateTime {
  int year = 1980;  // 1980 to 2107
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// A DOS date word and time word.
struct DosStamp {
  std::uint16_t date = 0;  // (year-1980)<<9 | month<<5 | day
  std::uint16_t time = 0;  // hour<<11 | minute<<5 | second/2
};

// The first and the last moment a stamp can hold: 1 Jan 1980 00:00:00, 31 Dec 2107 23:59:58.
inline constexpr DosStamp kFirstDosStamp{(0 << 9) | (1 << 5) | 1, 0};
inline constexpr DosStamp kLastDosStamp{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29};

// Packs a local date and time, the seconds rounded down to even; a year before 1980 gives the
// first stamp, one after 2107 the last.
DosStamp PackDosStamp(const DosDateTime& moment);
// The time word alone, of a time of day, the seconds rounded down to even: the layout
// PackDosStamp packs. Inline: a walk whose dates come from a table of days packs one per entry.
constexpr std::uint16_t PackDosTime(unsigned hour, unsigned minute, unsigned second) {
  return static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
}
// The fields of the words. Inline: a caller that wants the date alone unpacks no time.
constexpr DosDateTime UnpackDosStamp(DosStamp stamp) {
  const unsigned date = stamp.date;
  const unsigned time = stamp.time;
  return {static_cast<int>((date >> 9) + 1980u), static_cast<int>((date >> 5) & 15u),
          static_cast<int>(date & 31u),          static_cast<int>(time >> 11),
          static_cast<int>((time >> 5) & 63u),   static_cast<int>((time & 31u) * 2u)};
}

}  // namespace velto
