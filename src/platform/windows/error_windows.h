#pragma once
// The one place where a failed Win32 call's error code becomes a DOS answer. Most codes below
// 90 are the DOS codes themselves; the verdicts and the contexts are those of the POSIX errno
// table (platform/call_failure.h), so that both builds answer every failure alike.

#include <cstdint>

#include "platform/call_failure.h"

namespace velto::windows {

// Classifies Win32 error `code` (GetLastError) of a call of kind `context` on a `device`. A
// code not named in the table is refused with InvalidFunction, which each caller maps to its
// own "otherwise".
ErrnoVerdict ClassifyWin32Error(std::uint32_t code, ErrnoContext context, DeviceKind device);

// ClassifyWin32Error, then the one dispatch: a refusal or a device failure answered (Dispatch).
DosError RefusalOfWin32Error(std::uint32_t code, ErrnoContext context, DeviceKind device);

}  // namespace velto::windows
