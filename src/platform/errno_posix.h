#pragma once
// The one place where a failed system call's errno becomes a DOS answer: a refusal with a DOS
// error code, a short write, a failure to ignore, or a device failure for the critical-error
// handler.

#include <cstdint>

#include "platform/dos_types.h"

namespace velto {

// The operation that failed; the same errno means different things to different calls.
enum class ErrnoContext : std::uint8_t {
  Open,          // open for reading
  OpenForWrite,  // open for writing or for reading and writing
  Create,
  Read,
  Write,
  Seek,
  Close,
  Commit,
  Lock,
  Path,  // looking up a path, changing or asking the current directory
  Find,  // reading a directory or the status of one of its entries
};

// What the caller does with the failure.
enum class ErrnoAction : std::uint8_t {
  Refuse,      // answer `error`
  ShortWrite,  // the disk is full: answer the count taken so far, no error
  Ignore,      // not a failure for this call (a device that cannot sync)
  Critical,    // a device failure: raise `fault`
};

struct ErrnoVerdict {
  ErrnoAction action = ErrnoAction::Refuse;
  DosError error = DosError::None;
  CriticalFault fault{};
};

// Classifies errno `error_number` of a call of kind `context` on a `device` (the disk, or a
// character device for ttys and fifos). An errno not named here is refused with
// InvalidFunction, which each caller maps to its own "otherwise".
ErrnoVerdict ClassifyErrno(int error_number, ErrnoContext context, DeviceKind device);

}  // namespace velto
