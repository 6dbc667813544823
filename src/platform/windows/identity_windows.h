#pragma once
// Which file an open Win32 handle leads to, told one way for the file system and the lines
// file alike.

#include "platform/file_system.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {

// The identity of a disk file or folder by its handle's information: the volume and the file
// index name it, the links are its names left, with its size and its last write.
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);
// The identity of a device (a console, a pipe, NUL, a printer): a device and no more, a
// terminal when `terminal` (a console); which one, and where, are never told.
FileIdentity DeviceIdentity(bool terminal);

}  // namespace velto::windows
