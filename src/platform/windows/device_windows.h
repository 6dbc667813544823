#pragma once
// How Windows opens a DOS device (DosDeviceName of platform/dos_names.h tells which name is
// one) and what a device's failure means.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_names.h"
#include "platform/dos_types.h"

namespace velto::windows {

// The Win32 name a device is opened by for writing: CONOUT$ for CON, \\.\NAME for the others.
std::wstring DeviceOpenName(std::string_view device);

// What a failed write to a character device (a printer, a port) means, as the printer echo
// takes it: not ready or busy, out of paper, or a fault.
CriticalError DeviceWriteFailure(std::uint32_t code);

}  // namespace velto::windows
