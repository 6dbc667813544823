#include "platform/call_failure.h"

namespace velto {

DosError Dispatch(const ErrnoVerdict& verdict, const CriticalErrorSink& sink) {
  if (verdict.action == ErrnoAction::Critical) sink.RaiseCritical(verdict.fault);
  return verdict.error;
}

DosError DispatchForDirectory(const ErrnoVerdict& verdict, const CriticalErrorSink& sink) {
  return AsDirectoryError(Dispatch(verdict, sink));
}

DosError AsDirectoryError(DosError error) {
  return error == DosError::FileNotFound ? DosError::PathNotFound : error;
}

bool CallWrites(ErrnoContext context) {
  return context.writes;
}

ErrnoVerdict NoSpaceVerdict(ErrnoContext context, DeviceKind device) {
  switch (context.call) {
    case FsCall::CreateReport:
      return {ErrnoAction::Refuse, DosError::CannotMake, {}};
    case FsCall::Write:
      return {ErrnoAction::ShortWrite, DosError::None, {}};
    case FsCall::Commit:
    case FsCall::Close:
      return {ErrnoAction::Critical, DosError::None, {CriticalError::WriteFault, device}};
    default:
      return {ErrnoAction::Refuse, DosError::AccessDenied, {}};
  }
}

}  // namespace velto
