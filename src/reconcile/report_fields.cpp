#include "reconcile/report_fields.h"

#include <algorithm>
#include <charconv>

#include "dosservice/date_time_fields.h"

namespace velto {

namespace {

constexpr std::size_t kNameFieldWidth = 12;
constexpr std::size_t kSizeFieldWidth = 10;

// The value as at least `width` decimal digits, zeros in front.
std::string Digits(unsigned value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

ReportHour AmPmRule(int hour) {
  // Noon's hour is the afternoon's and stays 12; midnight's stays 0. An hour above 23, which a
  // DOS time word can hold, loses 12 as 13 to 23 do.
  if (hour > 12) return {hour - 12, 'p'};
  return {hour, hour == 12 ? 'p' : 'a'};
}

std::string NameField(std::string_view name) {
  std::string field(name);
  if (field.size() < kNameFieldWidth) field.resize(kNameFieldWidth, ' ');
  return field;
}

namespace {

// The fields appended to one line: a report of a hundred thousand lines makes each without a
// text of its own.
void AppendTimeField(std::string& out, const EntryTime& time) {
  const ReportHour hour = AmPmRule(time.hour);
  AppendTwoDigits(out, hour.hour);
  out += ':';
  AppendTwoDigits(out, time.minute);
  out += hour.suffix;
  out += "  ";
}

void AppendSizeField(std::string& out, std::uint64_t size) {
  char digits[24];
  const std::size_t length =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, size).ptr - digits);
  // Up to nine digits stand behind at least one blank; ten or more take the field whole and
  // widen it when they must, so the size shown is always the true one.
  if (length < kSizeFieldWidth) out.append(kSizeFieldWidth - length, ' ');
  out.append(digits, length);
}

}  // namespace

std::string TimeField(const EntryTime& time) {
  std::string field;
  AppendTimeField(field, time);
  return field;
}

std::string SizeField(std::uint64_t size) {
  std::string field;
  AppendSizeField(field, size);
  return field;
}

std::string EntryLine(const ReportEntry& entry) {
  std::string line;
  line.reserve(std::max(entry.name.size(), kNameFieldWidth) + 36);
  line += entry.name;
  if (line.size() < kNameFieldWidth) line.append(kNameFieldWidth - line.size(), ' ');
  line += "  ";
  AppendSizeField(line, entry.size);
  line += "  ";
  AppendDate(line, entry.date.month, entry.date.day, entry.date.year);
  line += "  ";
  AppendTimeField(line, entry.time);
  return line;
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
