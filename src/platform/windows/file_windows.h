#pragma once
// An open file on Windows: a Win32 handle read and written at the offsets asked (ReadFile and
// WriteFile with the offset given), a console, pipe or DOS device in order.

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace velto::windows {

// The file of an open Win32 handle, which it owns from now on; `device` names the DOS device
// it was opened as (PRN, CON), or is empty.
std::unique_ptr<File> MakeWindowsFile(void* native, std::string device);

}  // namespace velto::windows
