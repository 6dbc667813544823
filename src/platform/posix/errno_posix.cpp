#include "platform/posix/errno_posix.h"

#include <cerrno>

namespace velto {
namespace {

constexpr ErrorRow kTable[] = {
    RefuseRow(EACCES, DosError::AccessDenied),
    RefuseRow(EPERM, DosError::AccessDenied),
    RefuseRow(EISDIR, DosError::AccessDenied),
    RefuseRow(ENOENT, DosError::FileNotFound),
    RefuseRow(ENOTDIR, DosError::PathNotFound),
    RefuseRow(ENAMETOOLONG, DosError::PathNotFound),
    RefuseRow(ELOOP, DosError::PathNotFound),
    RefuseRow(EWOULDBLOCK, DosError::LockViolation),
    RefuseRow(EBUSY, DosError::SharingViolation),
    RefuseRow(ETXTBSY, DosError::SharingViolation),
    RefuseRow(EMFILE, DosError::TooManyOpenFiles),
    RefuseRow(ENFILE, DosError::TooManyOpenFiles),
    RefuseRow(EBADF, DosError::InvalidHandle),
    {ENOSPC, ErrorMeaning::NoSpace, DosError::None, CriticalError::WriteFault},
    {EDQUOT, ErrorMeaning::NoSpace, DosError::None, CriticalError::WriteFault},
    {EFBIG, ErrorMeaning::TooLarge, DosError::AccessDenied, CriticalError::WriteFault},
    // fsync on a pipe or a terminal: nothing to bring to storage.
    RefuseRow(EINVAL, DosError::InvalidFunction),
    {EROFS, ErrorMeaning::WriteProtect, DosError::AccessDenied, CriticalError::WriteProtect},
    CriticalRow(EIO, CriticalError::OtherFailure),
    CriticalRow(ENOMEDIUM, CriticalError::NotReady),
    CriticalRow(EMEDIUMTYPE, CriticalError::UnknownMedia),
    CriticalRow(ENXIO, CriticalError::UnknownUnit),
    CriticalRow(ENODEV, CriticalError::UnknownUnit),
};

}  // namespace

DosError RefusalOfErrno(int error_number, ErrnoContext context, DeviceKind device) {
  return Dispatch(ClassifyErrno(error_number, context, device));
}

ErrnoVerdict ClassifyErrno(int error_number, ErrnoContext context, DeviceKind device) {
  return VerdictOf(kTable, error_number, context, device);
}

}  // namespace velto
