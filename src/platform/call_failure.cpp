#include "platform/call_failure.h"

namespace velto {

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
