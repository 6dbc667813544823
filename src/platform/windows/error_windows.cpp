#include "platform/windows/error_windows.h"

#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

constexpr ErrorRow kTable[] = {
    RefuseRow(ERROR_INVALID_FUNCTION, DosError::InvalidFunction),
    RefuseRow(ERROR_FILE_NOT_FOUND, DosError::FileNotFound),
    RefuseRow(ERROR_PATH_NOT_FOUND, DosError::PathNotFound),
    RefuseRow(ERROR_TOO_MANY_OPEN_FILES, DosError::TooManyOpenFiles),
    RefuseRow(ERROR_ACCESS_DENIED, DosError::AccessDenied),
    RefuseRow(ERROR_INVALID_HANDLE, DosError::InvalidHandle),
    RefuseRow(ERROR_INVALID_DRIVE, DosError::InvalidDrive),
    RefuseRow(ERROR_CURRENT_DIRECTORY, DosError::AccessDenied),
    RefuseRow(ERROR_NO_MORE_FILES, DosError::NoMoreFiles),
    {ERROR_WRITE_PROTECT, ErrorMeaning::WriteProtect, DosError::AccessDenied,
     CriticalError::WriteProtect},
    CriticalRow(ERROR_BAD_UNIT, CriticalError::UnknownUnit),
    CriticalRow(ERROR_NOT_READY, CriticalError::NotReady),
    CriticalRow(ERROR_CRC, CriticalError::OtherFailure),
    CriticalRow(ERROR_SEEK, CriticalError::OtherFailure),
    CriticalRow(ERROR_NOT_DOS_DISK, CriticalError::UnknownMedia),
    CriticalRow(ERROR_SECTOR_NOT_FOUND, CriticalError::OtherFailure),
    CriticalRow(ERROR_OUT_OF_PAPER, CriticalError::PrinterOutOfPaper),
    CriticalRow(ERROR_WRITE_FAULT, CriticalError::WriteFault),
    CriticalRow(ERROR_READ_FAULT, CriticalError::OtherFailure),
    CriticalRow(ERROR_GEN_FAILURE, CriticalError::OtherFailure),
    RefuseRow(ERROR_SHARING_VIOLATION, DosError::SharingViolation),
    RefuseRow(ERROR_LOCK_VIOLATION, DosError::LockViolation),
    CriticalRow(ERROR_WRONG_DISK, CriticalError::UnknownMedia),
    {ERROR_HANDLE_DISK_FULL, ErrorMeaning::NoSpace, DosError::None, CriticalError::WriteFault},
    CriticalRow(ERROR_DEV_NOT_EXIST, CriticalError::UnknownUnit),
    RefuseRow(ERROR_BAD_NETPATH, DosError::PathNotFound),
    RefuseRow(ERROR_FILE_EXISTS, DosError::AccessDenied),
    RefuseRow(ERROR_CANNOT_MAKE, DosError::CannotMake),
    RefuseRow(ERROR_INVALID_PARAMETER, DosError::InvalidFunction),
    {ERROR_DISK_FULL, ErrorMeaning::NoSpace, DosError::None, CriticalError::WriteFault},
    RefuseRow(ERROR_INVALID_NAME, DosError::PathNotFound),
    RefuseRow(ERROR_FILENAME_EXCED_RANGE, DosError::PathNotFound),
    RefuseRow(ERROR_DIRECTORY, DosError::PathNotFound),
    RefuseRow(ERROR_CANT_RESOLVE_FILENAME, DosError::PathNotFound),
    // A sync of a console or a pipe: nothing to bring to storage.
    RefuseRow(ERROR_NOT_SUPPORTED, DosError::InvalidFunction),
    CriticalRow(ERROR_NO_MEDIA_IN_DRIVE, CriticalError::NotReady),
    CriticalRow(ERROR_UNRECOGNIZED_MEDIA, CriticalError::UnknownMedia),
    CriticalRow(ERROR_IO_DEVICE, CriticalError::OtherFailure),
};

}  // namespace

DosError RefusalOfWin32Error(std::uint32_t code, ErrnoContext context, DeviceKind device) {
  return Dispatch(ClassifyWin32Error(code, context, device));
}

ErrnoVerdict ClassifyWin32Error(std::uint32_t code, ErrnoContext context, DeviceKind device) {
  return VerdictOf(kTable, code, context, device);
}

}  // namespace velto::windows
