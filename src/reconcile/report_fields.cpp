#include "reconcile/report_fields.h"

#include <algorithm>
#include <charconv>

#include "dosservice/date_time_fields.h"
#include "platform/dos_names.h"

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

std::string ReportName(std::string_view given, std::string_view look_alike_spelling) {
  if (look_alike_spelling.empty()) return std::string(given);
  return NameAsSpelled(look_alike_spelling);
}

std::string NameField(std::string_view name) {
  std::string field(name);
  if (field.size() < kNameFieldWidth) field.resize(kNameFieldWidth, ' ');
  return field;
}

namespace {

// The fields written into one line: a report of a hundred thousand lines makes each without a
// text of its own. Each returns the end of what it wrote.
char* PutTimeField(char* at, const EntryTime& time) {
  const ReportHour hour = AmPmRule(time.hour);
  at = PutTwoDigits(at, hour.hour);
  *at++ = ':';
  at = PutTwoDigits(at, time.minute);
  *at++ = hour.suffix;
  *at++ = ' ';
  *at++ = ' ';
  return at;
}

constexpr std::size_t kTimeFieldWidth = 8;
constexpr std::size_t kLongestSize = 20;  // the digits of 2^64 - 1

char* PutSizeField(char* at, std::uint64_t size) {
  char digits[kLongestSize];
  const std::size_t length =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, size).ptr - digits);
  // Up to nine digits stand behind at least one blank; ten or more take the field whole and
  // widen it when they must, so the size shown is always the true one.
  if (length < kSizeFieldWidth) at = std::fill_n(at, kSizeFieldWidth - length, ' ');
  return std::copy_n(digits, length, at);
}

char* PutBlanks(char* at) {
  at[0] = ' ';
  at[1] = ' ';
  return at + 2;
}

}  // namespace

std::string TimeField(const EntryTime& time) {
  char field[kTimeFieldWidth];
  return {field, PutTimeField(field, time)};
}

std::string SizeField(std::uint64_t size) {
  char field[kLongestSize];
  return {field, PutSizeField(field, size)};
}

std::string EntryLine(const ReportEntry& entry) {
  std::string line;
  PutEntryLine(entry, line);
  return line;
}

void PutEntryLine(const ReportEntry& entry, std::string& line) {
  // The widest line: a name of any length, the blanks, the widest size, date and time.
  line.assign(
      std::max(entry.name.size(), kNameFieldWidth) + 2 + kLongestSize + 2 + 8 + 2 + kTimeFieldWidth,
      ' ');
  char* at = line.data();
  at = std::copy(entry.name.begin(), entry.name.end(), at);
  at = line.data() + std::max(entry.name.size(), kNameFieldWidth);  // blanks behind a short one
  at = PutSizeField(PutBlanks(at), entry.size);
  at = PutDate(PutBlanks(at), entry.date.month, entry.date.day, entry.date.year);
  at = PutTimeField(PutBlanks(at), entry.time);
  line.resize(static_cast<std::size_t>(at - line.data()));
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
