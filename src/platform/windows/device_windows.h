#pragma once
// The DOS device names (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9), which name a device in any
// directory and with any extension, as DOS and Windows take them; and what a device's failure
// means.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_types.h"

namespace velto::windows {

// The device the last component of `path` names, in capitals ("PRN" for C:\BBS\prn.txt);
// empty when it names none.
std::string DosDeviceName(std::string_view path);

// The Win32 name a device is opened by for writing: CONOUT$ for CON, \\.\NAME for the others.
std::wstring DeviceOpenName(std::string_view device);

// What a failed write to a character device (a printer, a port) means, as the printer echo
// takes it: not ready or busy, out of paper, or a fault.
CriticalError DeviceWriteFailure(std::uint32_t code);

}  // namespace velto::windows
