#pragma once
// A path made whole by Windows' own rule, for the file system and the lines file alike.

#include <string>

namespace velto::windows {

// The full Win32 path of `path` (GetFullPathNameW: drive-relative forms taken in that drive's
// directory, "." and ".." resolved), or empty when Windows cannot make it.
std::wstring FullPath(const std::wstring& path);

}  // namespace velto::windows
