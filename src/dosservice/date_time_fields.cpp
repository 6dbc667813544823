#include "dosservice/date_time_fields.h"

namespace velto {

namespace {

// DOS counts years from 1900 in the two-character field; only the last two digits are shown.
constexpr std::uint16_t kCenturyBase = 1900;

// Writes one character at `place` when the text has room there; a short text keeps its length.
void PutChar(std::string& text, std::size_t place, char c) {
  if (place < text.size()) text[place] = c;
}

}  // namespace

void TwoDigits(const std::int16_t& value, std::string& text, std::size_t& place) {
  // The low 8 bits only: tens above 9 run on past the digits (10 gives ':', 17 gives 'A').
  const auto v = static_cast<std::uint8_t>(value);
  PutChar(text, place, static_cast<char>('0' + v / 10));
  PutChar(text, place + 1, static_cast<char>('0' + v % 10));
  place += 2;
}

void FormatDate(const std::int16_t& month, const std::int16_t& day, const std::int16_t& year,
                std::string& text) {
  const auto unsigned_year = static_cast<std::uint16_t>(year);
  const std::int16_t y = unsigned_year >= kCenturyBase
                             ? static_cast<std::int16_t>((unsigned_year - kCenturyBase) % 100)
                             : year;
  std::size_t place = 0;
  TwoDigits(month, text, place);
  PutChar(text, place++, '/');
  TwoDigits(day, text, place);
  PutChar(text, place++, '/');
  TwoDigits(y, text, place);
}

void FormatTime(const std::int16_t& hour, const std::int16_t& minute, const std::int16_t& second,
                std::string& text) {
  std::size_t place = 0;
  TwoDigits(hour, text, place);
  PutChar(text, place++, ':');
  TwoDigits(minute, text, place);
  PutChar(text, place++, ':');
  TwoDigits(second, text, place);
}

}  // namespace velto
