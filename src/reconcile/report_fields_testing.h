#pragma once
// For tests: an entry's line and its size and time fields as texts, cut from the line that
// PutEntryLine makes, the one the report writes.

#include <cstdint>
#include <string>

#include "reconcile/report_fields.h"

namespace velto {

// Name, two blanks, size, two blanks, MM/DD/YY, two blanks, time field: 44 characters for a
// name of up to 12 and a size of up to 10 digits.
inline std::string EntryLine(const ReportEntry& entry) {
  std::string line(EntryLineRoom(entry), ' ');
  line.resize(static_cast<std::size_t>(PutEntryLine(entry, line.data()) - line.data()));
  return line;
}

// The columns behind the date and its two blanks: HH:MM of the 12-hour time, its suffix, two
// blanks.
inline std::string TimeField(const EntryTime& time) {
  const std::string line = EntryLine({"NAME", 0, {1, 1, 1990}, time});
  return line.substr(line.find("01/01/90") + 8 + 2);
}

// The columns behind the name's 12 and their two blanks, up to the two blanks before the
// date: the size right-aligned in 10 characters behind a blank; 10 digits fill the field,
// more widen it.
inline std::string SizeField(std::uint64_t size) {
  constexpr std::size_t kBeforeSize = 12 + 2;
  const std::string line = EntryLine({"NAME", size, {1, 1, 1990}, {}});
  return line.substr(kBeforeSize, line.find("01/01/90") - 2 - kBeforeSize);
}

}  // namespace velto
