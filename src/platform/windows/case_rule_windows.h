#pragma once
// Windows' own rule for names ignoring case, as its file systems and CompareStringOrdinal
// apply it: every UTF-16 code unit in the capital of the system's table.

#include "platform/name_case.h"

namespace velto::windows {

// The rule by the system's table of capitals (RtlUpcaseUnicodeChar, the table
// CompareStringOrdinal ignoring case compares by), read from the system once per process.
CaseRule SystemCaseRule();

}  // namespace velto::windows
