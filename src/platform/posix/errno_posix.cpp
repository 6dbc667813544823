#include "platform/posix/errno_posix.h"

#include <cerrno>

namespace velto {
namespace {

ErrnoVerdict Refusal(DosError error) {
  return {ErrnoAction::Refuse, error, {}};
}

ErrnoVerdict Critical(CriticalError error, DeviceKind device) {
  return {ErrnoAction::Critical, DosError::None, {error, device}};
}

}  // namespace

DosError RefusalOfErrno(int error_number, ErrnoContext context, DeviceKind device,
                        const CriticalErrorSink& sink) {
  return Dispatch(ClassifyErrno(error_number, context, device), sink);
}

ErrnoVerdict ClassifyErrno(int error_number, ErrnoContext context, DeviceKind device) {
  switch (error_number) {
    case EACCES:
    case EPERM:
    case EISDIR:
      return Refusal(DosError::AccessDenied);
    case ENOENT:
      return Refusal(DosError::FileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Refusal(DosError::PathNotFound);
    case EWOULDBLOCK:
      return Refusal(DosError::LockViolation);
    case EBUSY:
    case ETXTBSY:
      return Refusal(DosError::SharingViolation);
    case EMFILE:
    case ENFILE:
      return Refusal(DosError::TooManyOpenFiles);
    case EBADF:
      return Refusal(DosError::InvalidHandle);
    case ENOSPC:
    case EDQUOT:
      return NoSpaceVerdict(context, device);
    case EFBIG:
      // The file cannot grow further: to a writer the disk is full.
      if (context == ErrnoContext::Write) return NoSpaceVerdict(context, device);
      return Refusal(DosError::AccessDenied);
    case EINVAL:
      // fsync on a pipe or a terminal: nothing to bring to storage.
      if (context == ErrnoContext::Commit) return {ErrnoAction::Ignore, DosError::None, {}};
      return Refusal(DosError::InvalidFunction);
    case EROFS:
      if (context == ErrnoContext::Commit) return {ErrnoAction::Ignore, DosError::None, {}};
      if (CallWrites(context)) return Critical(CriticalError::WriteProtect, device);
      return Refusal(DosError::AccessDenied);
    case EIO:
      return Critical(CriticalError::OtherFailure, device);
    case ENOMEDIUM:
      return Critical(CriticalError::NotReady, device);
    case EMEDIUMTYPE:
      return Critical(CriticalError::UnknownMedia, device);
    case ENXIO:
    case ENODEV:
      return Critical(CriticalError::UnknownUnit, device);
    default:
      return Refusal(DosError::InvalidFunction);
  }
}

}  // namespace velto
