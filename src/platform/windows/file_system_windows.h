#pragma once
// The DOS file services on Windows, through the wide-character Win32 API: real drive letters,
// a current directory per drive (kept, as cmd.exe keeps them, in the "=X:" variables of the
// environment), open files over Win32 handles (file_windows.h). The report lets
// others read only, so that a second run on the same report is refused with a sharing
// violation; a report path whose last component is a DOS device name (PRN, C:\BBS\CON.TXT) is
// that device.

#include <memory>

#include "platform/file_system.h"

namespace velto {

// The file system of a run on this system.
std::unique_ptr<FileSystem> MakeWindowsFileSystem();

}  // namespace velto
