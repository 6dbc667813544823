#include "dosservice/date_time_fields.h"

#include <cstdint>

namespace velto {
namespace {

// DOS counts years from 1900 in the two-character field; only the last two digits are shown.
constexpr unsigned kCenturyBase = 1900;

}  // namespace

std::string TwoDigits(int value) {
  char text[2];
  return {text, PutTwoDigits(text, value)};
}

std::string FormatDate(int month, int day, int year) {
  char text[8];
  return {text, PutDate(text, month, day, year)};
}

std::string FormatTime(int hour, int minute, int second) {
  char text[8];
  return {text, PutTime(text, hour, minute, second)};
}

char* PutTwoDigits(char* at, int value) {
  const auto v = static_cast<std::uint8_t>(value);
  at[0] = static_cast<char>('0' + v / 10);
  at[1] = static_cast<char>('0' + v % 10);
  return at + 2;
}

char* PutDate(char* at, int month, int day, int year) {
  // The year is compared as DOS's unsigned 16-bit number.
  const auto unsigned_year = static_cast<std::uint16_t>(year);
  const int y = unsigned_year >= kCenturyBase ? (unsigned_year - kCenturyBase) % 100 : year;
  at = PutTwoDigits(at, month);
  *at++ = '/';
  at = PutTwoDigits(at, day);
  *at++ = '/';
  return PutTwoDigits(at, y);
}

char* PutTime(char* at, int hour, int minute, int second) {
  at = PutTwoDigits(at, hour);
  *at++ = ':';
  at = PutTwoDigits(at, minute);
  *at++ = ':';
  return PutTwoDigits(at, second);
}

}  // namespace velto
