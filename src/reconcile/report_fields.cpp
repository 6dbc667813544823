#include "reconcile/report_fields.h"

namespace velto {

namespace {

constexpr std::size_t kSizeFieldWidth = 10;

// The value as at least `width` decimal digits, zeros in front.
std::string Digits(unsigned value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

void AmPmRule(std::int16_t& hour, std::string& suffix) {
  // Noon's hour is the afternoon's and stays 12; midnight's stays 0. An hour above 23, which a
  // DOS time word can hold, loses 12 as 13 to 23 do.
  suffix = hour >= 12 ? "p" : "a";
  if (hour > 12) hour = static_cast<std::int16_t>(hour - 12);
}

void TimeField(std::string& time_text, const std::string& suffix) {
  time_text = time_text.substr(0, 5) + suffix + "  ";
}

void SizeField(const std::uint64_t& size, std::string& size_text) {
  const std::string digits = std::to_string(size);
  // Up to nine digits stand behind at least one blank; ten or more take the field whole and
  // widen it when they must, so the size shown is always the true one.
  if (digits.size() < kSizeFieldWidth) {
    size_text = std::string(kSizeFieldWidth - digits.size(), ' ') + digits;
  } else {
    size_text = digits;
  }
}

std::string CurrentDateText(const DosDate& date) {
  return Digits(date.month, 2) + "-" + Digits(date.day, 2) + "-" + Digits(date.year, 4);
}

std::string CurrentTimeText(const DosTime& time) {
  unsigned hour = time.hour;
  unsigned minute = time.minute;
  unsigned second = time.second;
  if (time.hundredths >= 50 && ++second == 60) {
    second = 0;
    if (++minute == 60) {
      // The last half second of the day would round to hour 24 while the date, read first,
      // still names the ending day: it keeps the day's last second.
      if (hour == 23) return "23:59:59";
      minute = 0;
      ++hour;
    }
  }
  return Digits(hour, 2) + ":" + Digits(minute, 2) + ":" + Digits(second, 2);
}

}  // namespace velto
