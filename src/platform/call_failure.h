#pragma once
// What a failed system call means to the program, whatever the system: the kind of call that
// failed, what its caller does with the failure, and the rules that do not depend on the
// system's own error codes. The POSIX errno table and the Win32 error table both answer in
// these terms.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/dos_types.h"

namespace velto {

// The kinds of call the program makes of the file system, in one list: the in-memory twin
// counts them and plants its faults on them, and a system's error code is judged by them.
enum class FsCall : std::uint8_t {
  OpenListing,
  OpenReport,
  CreateReport,  // OpenReport with ReportOpen::Create
  OpenLines,     // FileSystem::OpenLines, however it opens
  Read,          // File::ReadAt
  Write,         // File::WriteAt
  Size,
  Close,
  Sync,
  Lock,
  ListDirectory,
  EntryStatus,
  EnterDirectory,
  GetCurrentDirectory,
  Truncate,
  Identify,  // File::Identify
  IdentifyPath,
  OpenEntry,  // FileSystem::OpenEntry: a file of the checked directory read by the copy search
  // Not a call: the number of kinds above, which every list of kinds is made from.
  Count,
};
inline constexpr std::size_t kFsCallKinds = static_cast<std::size_t>(FsCall::Count);

// Every kind of call, in order: for a test that fails each kind in turn.
inline constexpr std::array<FsCall, kFsCallKinds> kEveryFsCall = [] {
  std::array<FsCall, kFsCallKinds> kinds{};
  for (std::size_t i = 0; i < kFsCallKinds; ++i) kinds[i] = static_cast<FsCall>(i);
  return kinds;
}();

// The call that failed and whether it writes: the same error code means different things to
// different calls (a write-protected disk is the failure of a call that writes only).
struct ErrnoContext {
  FsCall call = FsCall::OpenListing;
  bool writes = false;
  bool operator==(const ErrnoContext&) const = default;

  static const ErrnoContext Open;          // the listing's open
  static const ErrnoContext OpenForWrite;  // the report's open
  static const ErrnoContext Create;        // the report's open that makes it
  static const ErrnoContext Read;
  static const ErrnoContext Write;
  static const ErrnoContext Size;
  static const ErrnoContext Close;
  static const ErrnoContext Sync;
  static const ErrnoContext Lock;
  static const ErrnoContext Path;  // looking up a path, changing or asking the current directory
  static const ErrnoContext Find;  // reading a directory or the status of one of its entries
};
inline constexpr ErrnoContext ErrnoContext::Open{FsCall::OpenListing, false};
inline constexpr ErrnoContext ErrnoContext::OpenForWrite{FsCall::OpenReport, true};
inline constexpr ErrnoContext ErrnoContext::Create{FsCall::CreateReport, true};
inline constexpr ErrnoContext ErrnoContext::Read{FsCall::Read, false};
inline constexpr ErrnoContext ErrnoContext::Write{FsCall::Write, true};
inline constexpr ErrnoContext ErrnoContext::Size{FsCall::Size, false};
inline constexpr ErrnoContext ErrnoContext::Close{FsCall::Close, true};
inline constexpr ErrnoContext ErrnoContext::Sync{FsCall::Sync, true};
inline constexpr ErrnoContext ErrnoContext::Lock{FsCall::Lock, false};
inline constexpr ErrnoContext ErrnoContext::Path{FsCall::EnterDirectory, false};
inline constexpr ErrnoContext ErrnoContext::Find{FsCall::ListDirectory, false};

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

// What a system's error code means before the kind of call is taken into account: each
// system's table gives every code it knows one meaning, with a DOS error and a device failure,
// and VerdictOf applies the call's kind, the same way for every system.
enum class ErrorMeaning : std::uint8_t {
  Refuse,        // the DOS error; InvalidFunction to a sync: nothing to bring to storage
  NoSpace,       // the disk is full (NoSpaceVerdict)
  TooLarge,      // the file cannot grow further: to a writer the disk is full, else the error
  WriteProtect,  // a device failure for a call that writes, nothing to a sync, else the error
  Critical,      // a device failure of the given kind
};

// One row of a system's table of error codes.
struct ErrorRow {
  std::int64_t code = 0;
  ErrorMeaning meaning = ErrorMeaning::Refuse;
  DosError error = DosError::InvalidFunction;
  CriticalError fault = CriticalError::OtherFailure;
};

// A row that refuses with a DOS error, and one that is a device failure.
constexpr ErrorRow RefuseRow(std::int64_t code, DosError error) {
  return {code, ErrorMeaning::Refuse, error, CriticalError::OtherFailure};
}
constexpr ErrorRow CriticalRow(std::int64_t code, CriticalError fault) {
  return {code, ErrorMeaning::Critical, DosError::None, fault};
}

// The verdict on `code` for a call of kind `context` on `device`, by the row of `table` that
// names it; a code that no row names is refused with InvalidFunction, which each caller maps to
// its own "otherwise".
ErrnoVerdict VerdictOf(std::span<const ErrorRow> table, std::int64_t code, ErrnoContext context,
                       DeviceKind device);

// The one answer of a failed call: a refusal answers its DOS error, a device failure the
// answer that carries it (DeviceFailure), for the layer above to stop the run on.
DosError Dispatch(const ErrnoVerdict& verdict);
// The same for a lookup of a directory, for which a missing name is a missing path.
DosError DispatchForDirectory(const ErrnoVerdict& verdict);
// A directory looked for and not there: "file not found" becomes "path not found".
DosError AsDirectoryError(DosError error);

// Whether a call of this kind writes, so that a write-protected disk is its failure.
bool CallWrites(ErrnoContext context);

// No room left on the disk: a create that cannot make the file, a short write, or data already
// accepted that could not be stored (a write fault, never a success).
ErrnoVerdict NoSpaceVerdict(ErrnoContext context, DeviceKind device);

// What one system write did: took `put` bytes (0: the disk is full), was interrupted and is
// to be made again, or failed with the verdict on its error code.
struct WriteStep {
  std::size_t put = 0;
  bool again = false;
  std::optional<ErrnoVerdict> failure;

  static WriteStep Took(std::size_t bytes) { return {bytes, false, std::nullopt}; }
  static WriteStep Again() { return {0, true, std::nullopt}; }
  static WriteStep Failed(const ErrnoVerdict& verdict) { return {0, false, verdict}; }
};

// The write of every system: takes everything it can, one system write after another, until
// the bytes are all taken; a full disk (no byte taken, or a short-write verdict) ends the count
// early without an error, any other failure is dispatched.
DosResult<std::size_t> WriteAll(std::span<const char> bytes,
                                const std::function<WriteStep(std::span<const char> rest)>& put);

}  // namespace velto
