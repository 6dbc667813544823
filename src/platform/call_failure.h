#pragma once
// What a failed system call means to the program, whatever the system: the kind of call that
// failed, what its caller does with the failure, and the rules that do not depend on the
// system's own error codes. The POSIX errno table and the Win32 error table both answer in
// these terms.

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

// The one dispatch of a failed call: a device failure goes to the critical-error handler
// and does not return; a refusal answers its DOS error.
DosError Dispatch(const ErrnoVerdict& verdict, const CriticalErrorSink& sink);
// The same for a lookup of a directory, for which a missing name is a missing path.
DosError DispatchForDirectory(const ErrnoVerdict& verdict, const CriticalErrorSink& sink);
// A directory looked for and not there: "file not found" becomes "path not found".
DosError AsDirectoryError(DosError error);

// Whether a call of this kind writes, so that a write-protected disk is its failure.
bool CallWrites(ErrnoContext context);

// No room left on the disk: a create that cannot make the file, a short write, or data already
// accepted that could not be stored (a write fault, never a success).
ErrnoVerdict NoSpaceVerdict(ErrnoContext context, DeviceKind device);

}  // namespace velto
