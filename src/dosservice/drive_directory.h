#pragma once
// The run's current drive and current directory (its own place, not the process's).

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace velto {

// The current drive's letter: 'A' plus its number.
char GetDriveLetter(FileSystem& file_system);

// The current directory of the current drive: its path without drive and leading backslash,
// empty for the root, of any length; nullopt when the system cannot tell it (the directory was
// removed, say).
std::optional<std::string> GetCurrentDir(FileSystem& file_system);

}  // namespace velto
