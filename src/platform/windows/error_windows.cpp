#include "platform/windows/error_windows.h"

#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

// What a code means, before the call's context is taken into account.
enum class Meaning : std::uint8_t {
  Refuse,        // the DOS error of the row
  NoSpace,       // the disk is full
  WriteProtect,  // a device failure, but only for a call that writes
  NotSupported,  // the call has no meaning here (FlushFileBuffers on a console or a pipe)
  Critical,      // a device failure of the row's kind
};

struct Row {
  DWORD code;
  Meaning meaning;
  DosError error;
  CriticalError fault;
};

constexpr Row Refuse(DWORD code, DosError error) {
  return {code, Meaning::Refuse, error, CriticalError::OtherFailure};
}

constexpr Row Critical(DWORD code, CriticalError fault) {
  return {code, Meaning::Critical, DosError::None, fault};
}

constexpr Row kTable[] = {
    Refuse(ERROR_INVALID_FUNCTION, DosError::InvalidFunction),
    Refuse(ERROR_FILE_NOT_FOUND, DosError::FileNotFound),
    Refuse(ERROR_PATH_NOT_FOUND, DosError::PathNotFound),
    Refuse(ERROR_TOO_MANY_OPEN_FILES, DosError::TooManyOpenFiles),
    Refuse(ERROR_ACCESS_DENIED, DosError::AccessDenied),
    Refuse(ERROR_INVALID_HANDLE, DosError::InvalidHandle),
    Refuse(ERROR_INVALID_DRIVE, DosError::InvalidDrive),
    Refuse(ERROR_CURRENT_DIRECTORY, DosError::AccessDenied),
    Refuse(ERROR_NO_MORE_FILES, DosError::NoMoreFiles),
    {ERROR_WRITE_PROTECT, Meaning::WriteProtect, DosError::AccessDenied,
     CriticalError::WriteProtect},
    Critical(ERROR_BAD_UNIT, CriticalError::UnknownUnit),
    Critical(ERROR_NOT_READY, CriticalError::NotReady),
    Critical(ERROR_CRC, CriticalError::OtherFailure),
    Critical(ERROR_SEEK, CriticalError::OtherFailure),
    Critical(ERROR_NOT_DOS_DISK, CriticalError::UnknownMedia),
    Critical(ERROR_SECTOR_NOT_FOUND, CriticalError::OtherFailure),
    Critical(ERROR_OUT_OF_PAPER, CriticalError::PrinterOutOfPaper),
    Critical(ERROR_WRITE_FAULT, CriticalError::WriteFault),
    Critical(ERROR_READ_FAULT, CriticalError::OtherFailure),
    Critical(ERROR_GEN_FAILURE, CriticalError::OtherFailure),
    Refuse(ERROR_SHARING_VIOLATION, DosError::SharingViolation),
    Refuse(ERROR_LOCK_VIOLATION, DosError::LockViolation),
    Critical(ERROR_WRONG_DISK, CriticalError::UnknownMedia),
    {ERROR_HANDLE_DISK_FULL, Meaning::NoSpace, DosError::None, CriticalError::WriteFault},
    Critical(ERROR_DEV_NOT_EXIST, CriticalError::UnknownUnit),
    Refuse(ERROR_BAD_NETPATH, DosError::PathNotFound),
    Refuse(ERROR_FILE_EXISTS, DosError::AccessDenied),
    Refuse(ERROR_CANNOT_MAKE, DosError::CannotMake),
    Refuse(ERROR_INVALID_PARAMETER, DosError::InvalidFunction),
    {ERROR_DISK_FULL, Meaning::NoSpace, DosError::None, CriticalError::WriteFault},
    Refuse(ERROR_INVALID_NAME, DosError::PathNotFound),
    Refuse(ERROR_FILENAME_EXCED_RANGE, DosError::PathNotFound),
    Refuse(ERROR_DIRECTORY, DosError::PathNotFound),
    Refuse(ERROR_CANT_RESOLVE_FILENAME, DosError::PathNotFound),
    {ERROR_NOT_SUPPORTED, Meaning::NotSupported, DosError::InvalidFunction,
     CriticalError::OtherFailure},
    Critical(ERROR_NO_MEDIA_IN_DRIVE, CriticalError::NotReady),
    Critical(ERROR_UNRECOGNIZED_MEDIA, CriticalError::UnknownMedia),
    Critical(ERROR_IO_DEVICE, CriticalError::OtherFailure),
};

ErrnoVerdict Refusal(DosError error) {
  return {ErrnoAction::Refuse, error, {}};
}

// What the row's code means to a call of kind `context`.
ErrnoVerdict VerdictOf(const Row& row, ErrnoContext context, DeviceKind device) {
  constexpr ErrnoVerdict kIgnore{ErrnoAction::Ignore, DosError::None, {}};
  switch (row.meaning) {
    case Meaning::Refuse:
      // A console or a pipe has nothing to bring to storage.
      if (context == ErrnoContext::Commit && row.error == DosError::InvalidFunction) return kIgnore;
      return Refusal(row.error);
    case Meaning::NoSpace:
      return NoSpaceVerdict(context, device);
    case Meaning::WriteProtect:
      if (context == ErrnoContext::Commit) return kIgnore;
      if (CallWrites(context)) return {ErrnoAction::Critical, DosError::None, {row.fault, device}};
      return Refusal(row.error);
    case Meaning::NotSupported:
      if (context == ErrnoContext::Commit) return kIgnore;
      return Refusal(row.error);
    case Meaning::Critical:
      return {ErrnoAction::Critical, DosError::None, {row.fault, device}};
  }
  return Refusal(row.error);
}

}  // namespace

ErrnoVerdict ClassifyWin32Error(std::uint32_t code, ErrnoContext context, DeviceKind device) {
  for (const Row& row : kTable) {
    if (row.code == code) return VerdictOf(row, context, device);
  }
  return Refusal(DosError::InvalidFunction);
}

}  // namespace velto::windows
