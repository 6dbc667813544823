#pragma once
// Every datum of the run, owned by the driver from the start of the process to its end.

#include <cstdint>
#include <string>

#include "reconcile/name_table.h"

namespace velto {

// The entry at hand during the walk, with its texts and the lookup's answer.
struct EntryValues {
  std::string name;  // 12 blanks filled by GetEntryName
  std::int16_t count = 0;
  std::int16_t month = 0, day = 0, year = 0;
  std::string date_text;  // MM/DD/YY
  std::int16_t hour = 0, minute = 0, second = 0;
  std::string suffix;     // "a" or "p"
  std::string time_text;  // HH:MMa and two blanks
  std::uint64_t size = 0;
  std::string size_text;
  std::int16_t found = 0;
};

struct RunData {
  std::int16_t FirstBlank = 0;
  std::int16_t SecondBlank = 0;
  std::string ListingPath;
  std::string ScanPath;
  std::string ReportPath;
  // The three as typed, before the capitals: the names looked up first.
  std::string ListingTyped;
  std::string ScanTyped;
  std::string ReportTyped;
  std::string StartDir;    // 64 blanks filled by GetCurrentDir
  std::string StartDrive;  // "x:\" with the starting drive's letter
  std::string StartPath;
  std::string ScanDrive;
  std::int16_t SearchAttribute = 0;
  std::string SearchPattern;
  std::int16_t SearchResult = 0;
  NameTable Names;  // NameTable and LineCount
  float ProgressFlag = 0;
  EntryValues Entry;
};

}  // namespace velto
