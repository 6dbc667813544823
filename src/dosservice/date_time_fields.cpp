#include "dosservice/date_time_fields.h"

#include <cstdint>

namespace velto {
namespace {

// DOS counts years from 1900 in the two-character field; only the last two digits are shown.
constexpr unsigned kCenturyBase = 1900;

}  // namespace

std::string TwoDigits(int value) {
  const auto v = static_cast<std::uint8_t>(value);
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string FormatDate(int month, int day, int year) {
  // The year is compared as DOS's unsigned 16-bit number.
  const auto unsigned_year = static_cast<std::uint16_t>(year);
  const int y = unsigned_year >= kCenturyBase ? (unsigned_year - kCenturyBase) % 100 : year;
  return TwoDigits(month) + '/' + TwoDigits(day) + '/' + TwoDigits(y);
}

std::string FormatTime(int hour, int minute, int second) {
  return TwoDigits(hour) + ':' + TwoDigits(minute) + ':' + TwoDigits(second);
}

}  // namespace velto
