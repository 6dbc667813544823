#pragma once
// The two-digit fields of dates and times, and a date as eight characters, MM/DD/YY.

#include <array>
#include <cstdint>
#include <string>

namespace velto {

// Two characters for the value: 48 + v/10 and 48 + v%10 with v its low 8 bits, so tens above
// 9 run on past the digits (100 gives ":0", 175 gives "A5").
std::string TwoDigits(int value);

// The two characters of each 8-bit value by the rule of TwoDigits, made once at compile time,
// so that a field of two digits is one lookup, not a division; 0 to 99 are plain digits.
inline constexpr std::array<char, 512> kTwoDigitChars = [] {
  std::array<char, 512> chars{};
  for (unsigned value = 0; value < 256; ++value) {
    chars[2 * value] = static_cast<char>('0' + value / 10);
    chars[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return chars;
}();

// TwoDigits' text, and the date's, written from `at` on (2 and 8 characters), for a caller
// that makes a line of many fields at once; the end of what was written. Inline, so that a
// report line of every entry costs no call per field.
inline char* PutTwoDigits(char* at, int value) {
  const char* pair = &kTwoDigitChars[2 * static_cast<std::uint8_t>(value)];
  at[0] = pair[0];
  at[1] = pair[1];
  return at + 2;
}

// Month, slash, day, slash, and the year's last two digits (a year below 1900 as it is).
inline char* PutDate(char* at, int month, int day, int year) {
  // DOS counts years from 1900 in the two-character field; only the last two digits are shown.
  // The year is compared as DOS's unsigned 16-bit number.
  constexpr unsigned kCenturyBase = 1900;
  const auto unsigned_year = static_cast<std::uint16_t>(year);
  const int y = unsigned_year >= kCenturyBase ? (unsigned_year - kCenturyBase) % 100 : year;
  at = PutTwoDigits(at, month);
  *at++ = '/';
  at = PutTwoDigits(at, day);
  *at++ = '/';
  return PutTwoDigits(at, y);
}

}  // namespace velto
