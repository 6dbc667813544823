#pragma once
// Modification times as local DOS date and time words, the way Windows itself converts them.

#include <cstdint>

#include "platform/dos_stamp.h"

namespace velto::windows {

// A FILETIME (100 ns since 1601, UTC) in local time, seconds rounded down to even; before 1980
// gives 1 Jan 1980 00:00:00, after 2107 gives 31 Dec 2107 23:59:58.
DosStamp DosStampOfFileTime(std::uint64_t utc_file_time);

}  // namespace velto::windows
