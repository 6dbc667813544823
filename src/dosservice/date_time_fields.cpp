#include "dosservice/date_time_fields.h"

#include <cstdint>

namespace velto {
namespace {

// DOS counts years from 1900 in the two-character field; only the last two digits are shown.
constexpr unsigned kCenturyBase = 1900;

}  // namespace

std::string TwoDigits(int value) {
  std::string text;
  AppendTwoDigits(text, value);
  return text;
}

std::string FormatDate(int month, int day, int year) {
  std::string text;
  AppendDate(text, month, day, year);
  return text;
}

std::string FormatTime(int hour, int minute, int second) {
  std::string text;
  AppendTime(text, hour, minute, second);
  return text;
}

void AppendTwoDigits(std::string& out, int value) {
  const auto v = static_cast<std::uint8_t>(value);
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}

void AppendDate(std::string& out, int month, int day, int year) {
  // The year is compared as DOS's unsigned 16-bit number.
  const auto unsigned_year = static_cast<std::uint16_t>(year);
  const int y = unsigned_year >= kCenturyBase ? (unsigned_year - kCenturyBase) % 100 : year;
  AppendTwoDigits(out, month);
  out += '/';
  AppendTwoDigits(out, day);
  out += '/';
  AppendTwoDigits(out, y);
}

void AppendTime(std::string& out, int hour, int minute, int second) {
  AppendTwoDigits(out, hour);
  out += ':';
  AppendTwoDigits(out, minute);
  out += ':';
  AppendTwoDigits(out, second);
}

}  // namespace velto
