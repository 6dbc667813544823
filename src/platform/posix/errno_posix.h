#pragma once
// The one place where a failed system call's errno becomes a DOS answer: a refusal with a DOS
// error code, a short write, a failure to ignore, or a device failure answered as such.

#include "platform/call_failure.h"

namespace velto {

// Classifies errno `error_number` of a call of kind `context` on a `device` (the disk, or a
// character device for ttys and fifos). An errno not named here is refused with
// InvalidFunction, which each caller maps to its own "otherwise".
ErrnoVerdict ClassifyErrno(int error_number, ErrnoContext context, DeviceKind device);

// ClassifyErrno, then the one dispatch: a refusal or a device failure answered (Dispatch).
DosError RefusalOfErrno(int error_number, ErrnoContext context, DeviceKind device);

}  // namespace velto
