#include "reconcile/report_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dosservice/date_time_fields.h"
#include "platform/byte_words.h"
#include "platform/dos_names.h"

namespace velto {

namespace {

constexpr std::size_t kNameFieldWidth = 12;
constexpr std::size_t kSizeFieldWidth = 10;
constexpr std::size_t kDateFieldWidth = 8;
constexpr std::size_t kTimeFieldWidth = 8;
constexpr std::size_t kLongestSize = 20;                  // the digits of 2^64 - 1
constexpr std::uint64_t kFirstWideSize = 10'000'000'000;  // the least size of 11 digits

// The value as at least `width` decimal digits, zeros in front.
std::string Digits(unsigned value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// A text of up to 16 characters copied by two fixed-size copies that may overlap: cheaper than
// a call to copy for the few characters of a usual name.
void CopyShort(char* to, std::string_view text) {
  const std::size_t n = text.size();
  const char* from = text.data();
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// The fields written into one line: a report of a hundred thousand lines makes each without a
// text of its own. Each field returns the end of what it wrote.

// Whether a name of up to 16 bytes holds a byte above 127, read by two loads that may overlap,
// as CopyShort copies it.
bool ShortHasNonAscii(std::string_view name) {
  const std::size_t n = name.size();
  const char* from = name.data();
  if (n >= 8) return ((WordAt(from) | WordAt(from + n - 8)) & kHighBits) != 0;
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + n - 4, 4);
    return ((first | last) & 0x80808080u) != 0;
  }
  unsigned high = 0;
  for (std::size_t i = 0; i < n; ++i) high |= static_cast<unsigned char>(from[i]);
  return (high & 0x80) != 0;
}

// The columns a name takes: one per character when it is valid UTF-8, else one per byte.
std::size_t NameColumns(std::string_view name) {
  const std::size_t characters = Utf8Characters(name);
  return characters == kNotUtf8 ? name.size() : characters;
}

// The 12 columns of the name: blanks behind a shorter one, a longer one whole. A name of
// other scripts in UTF-8 counts its characters, not its bytes.
char* PutNameField(char* at, std::string_view name) {
  if (name.size() <= kNameFieldWidth && !ShortHasNonAscii(name)) {
    // The usual name: ASCII, one column a byte.
    std::memset(at, ' ', kNameFieldWidth);
    CopyShort(at, name);
    return at + kNameFieldWidth;
  }
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  const std::size_t columns = HasNonAscii(name) ? NameColumns(name) : name.size();
  if (columns >= kNameFieldWidth) return at;
  std::memset(at, ' ', kNameFieldWidth - columns);
  return at + (kNameFieldWidth - columns);
}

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

// The decimal digits of the value, two at a time from the last, so that the last stands just
// before `end`. What fits 32 bits, nearly every size, is divided in the cheaper 32 bits.
void PutDigitsBefore(char* end, std::uint64_t value) {
  for (; value > UINT32_MAX; value /= 100) {
    end -= 2;
    std::memcpy(end, &kTwoDigitChars[2 * static_cast<std::size_t>(value % 100)], 2);
  }
  auto rest = static_cast<std::uint32_t>(value);
  for (; rest >= 100; rest /= 100) {
    end -= 2;
    std::memcpy(end, &kTwoDigitChars[2 * (rest % 100)], 2);
  }
  if (rest >= 10) {
    std::memcpy(end - 2, &kTwoDigitChars[2 * rest], 2);
  } else {
    end[-1] = static_cast<char>('0' + rest);
  }
}

// How many decimal digits the value has.
std::size_t DigitCount(std::uint64_t value) {
  std::size_t count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

char* PutSizeField(char* at, std::uint64_t size) {
  // Up to nine digits stand behind at least one blank; ten take the field whole; more widen
  // it, so the size shown is always the true one.
  if (size < kFirstWideSize) {
    std::memset(at, ' ', kSizeFieldWidth);
    PutDigitsBefore(at + kSizeFieldWidth, size);
    return at + kSizeFieldWidth;
  }
  char* end = at + DigitCount(size);
  PutDigitsBefore(end, size);
  return end;
}

char* PutBlanks(char* at) {
  at[0] = ' ';
  at[1] = ' ';
  return at + 2;
}

}  // namespace

ReportHour AmPmRule(int hour) {
  // Noon's hour is the afternoon's and stays 12; midnight's stays 0. An hour above 23, which a
  // DOS time word can hold, loses 12 as 13 to 23 do.
  if (hour > 12) return {hour - 12, 'p'};
  return {hour, hour == 12 ? 'p' : 'a'};
}

std::string_view ReportName(std::string_view given, std::string_view look_alike_spelling,
                            std::string& shown) {
  if (look_alike_spelling.empty()) return given;
  shown = NameAsSpelled(look_alike_spelling);
  return shown;
}

std::string NameField(std::string_view name) {
  std::string field(name.size() + kNameFieldWidth, ' ');
  field.resize(static_cast<std::size_t>(PutNameField(field.data(), name) - field.data()));
  return field;
}

std::string NameAndSizeFields(std::string_view name, std::uint64_t size) {
  std::string fields(name.size() + kNameFieldWidth + 2 + kLongestSize, ' ');
  char* end = PutSizeField(PutBlanks(PutNameField(fields.data(), name)), size);
  fields.resize(static_cast<std::size_t>(end - fields.data()));
  return fields;
}

std::string EntryLineText(const ReportEntry& entry) {
  std::string line(EntryLineRoom(entry), ' ');
  line.resize(static_cast<std::size_t>(PutEntryLine(entry, line.data()) - line.data()));
  return line;
}

std::size_t EntryLineRoom(const ReportEntry& entry) {
  // A name of fewer characters than bytes may take blanks behind more bytes than 12.
  return entry.name.size() + kNameFieldWidth + 2 + kLongestSize + 2 + kDateFieldWidth + 2 +
         kTimeFieldWidth;
}

char* PutEntryLine(const ReportEntry& entry, char* at) {
  at = PutSizeField(PutBlanks(PutNameField(at, entry.name)), entry.size);
  at = PutDate(PutBlanks(at), entry.date.month, entry.date.day, entry.date.year);
  return PutTimeField(PutBlanks(at), entry.time);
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
