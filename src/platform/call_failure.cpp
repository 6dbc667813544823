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
  return context == ErrnoContext::OpenForWrite || context == ErrnoContext::Create ||
         context == ErrnoContext::Write || context == ErrnoContext::Commit ||
         context == ErrnoContext::Close;
}

ErrnoVerdict NoSpaceVerdict(ErrnoContext context, DeviceKind device) {
  switch (context) {
    case ErrnoContext::Create:
      return {ErrnoAction::Refuse, DosError::CannotMake, {}};
    case ErrnoContext::Write:
      return {ErrnoAction::ShortWrite, DosError::None, {}};
    case ErrnoContext::Commit:
    case ErrnoContext::Close:
      return {ErrnoAction::Critical, DosError::None, {CriticalError::WriteFault, device}};
    default:
      return {ErrnoAction::Refuse, DosError::AccessDenied, {}};
  }
}

}  // namespace velto
