#pragma once
// The entry line of the report with its field rules, and the current date and time texts of
// its header and footer: the one place where the report's columns are made.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dosservice/directory_search.h"
#include "platform/clock.h"

namespace velto {

// A directory entry the report names.
struct ReportEntry {
  std::string_view name;  // as shown (ReportName)
  std::uint64_t size = 0;
  EntryDate date;
  EntryTime time;
};

// An hour on the report's 12-hour clock with its suffix.
struct ReportHour {
  int hour = 0;
  char suffix = 'a';
};
// Hours from 12 on take "p", the others "a"; hours above 12 lose 12.
ReportHour AmPmRule(int hour);

// The name an entry line shows: a look-alike's as spelled, so that it can be told from the
// name it looks like, every other as given (in capitals); control characters as "?" in both.
// The given name is shown as it stands; a look-alike's is made in `shown`, which the view
// then points into.
std::string_view ReportName(std::string_view given, std::string_view look_alike_spelling,
                            std::string& shown);

// The name in the 12 columns of a listing line: blanks behind a shorter name, a longer one
// whole, the columns counted by characters for a name in valid UTF-8 (a Cyrillic or accented
// name's fields then stand where everyone else's do), else by bytes. The report's lines, the
// --missing section and the lines file pad their names so.
std::string NameField(std::string_view name);

// The first columns of an entry line: the name's field, two blanks, the size's field. The
// copies section's lines begin so.
std::string NameAndSizeFields(std::string_view name, std::uint64_t size);

// The entry's whole line as a text (PutEntryLine), for a section that keeps its lines.
std::string EntryLineText(const ReportEntry& entry);

// The most characters the entry's line can take: its name's field and the widest size.
std::size_t EntryLineRoom(const ReportEntry& entry);

// The entry's line written from `at` on, into room for EntryLineRoom characters, for a report
// that makes its lines in place; the end of what was written. Name, two blanks, size, two
// blanks, MM/DD/YY, two blanks, time field: 44 characters for a name of up to 12 and a size
// of up to 10 digits. The size is right-aligned in 10 characters behind a blank; 10 digits
// fill the field, more widen it. The time field: HH:MM of the 12-hour time, its suffix, two
// blanks.
char* PutEntryLine(const ReportEntry& entry, char* at);

// The rule line above and below a section's lines: 80 dashes.
inline const std::string kReportRule(80, '-');

// MM-DD-YYYY.
std::string CurrentDateText(const DosDate& date);

// HH:MM:SS rounded to the nearest second; the last half second of the day stays 23:59:59.
std::string CurrentTimeText(const DosTime& time);

}  // namespace velto
