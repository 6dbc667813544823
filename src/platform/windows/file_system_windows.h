#pragma once
// The DOS file services on Windows, through the wide-character Win32 API: real drive letters,
// a current directory per drive (the run's own, windows::RunPlace: read from the process's
// directory and "=X:" variables at the start, never written back), open files over Win32
// handles (file_windows.h). The report lets others read only, so that a second run on the same
// report is refused with a sharing violation; a report path whose last component is a DOS device
// name (PRN, C:\BBS\CON.TXT) is that device.

#include <memory>

#include "platform/file_system.h"
#include "platform/windows/place_windows.h"

namespace velto {

// The file system of a run on this system in the run's `place`, which the platform's lines file
// shares; without one, in a place of its own (starting where the process is).
std::unique_ptr<FileSystem> MakeWindowsFileSystem(windows::RunPlace* place = nullptr);

}  // namespace velto
