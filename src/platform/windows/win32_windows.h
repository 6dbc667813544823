#pragma once
// <windows.h> for the Windows platform files, without the macros that would rename the
// seam's own operations (GetCurrentDirectory, SetCurrentDirectory) in one file and not in
// another.

#include <windows.h>
// After <windows.h>, which it needs: CommandLineToArgvW.
#include <shellapi.h>

#undef GetCurrentDirectory
#undef SetCurrentDirectory

// Windows 10 1803 and later; older systems refuse the flag and the clock falls back.
constexpr DWORD kCreateWaitableTimerHighResolution = 0x00000002;
