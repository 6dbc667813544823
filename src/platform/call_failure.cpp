#include "platform/call_failure.h"

namespace velto {

DosError Dispatch(const ErrnoVerdict& verdict) {
  if (verdict.action == ErrnoAction::Critical) return DeviceFailure(verdict.fault);
  return verdict.error;
}

DosError DispatchForDirectory(const ErrnoVerdict& verdict) {
  return AsDirectoryError(Dispatch(verdict));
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
    case FsCall::Sync:
    case FsCall::Close:
      return {ErrnoAction::Critical, DosError::None, {CriticalError::WriteFault, device}};
    default:
      return {ErrnoAction::Refuse, DosError::AccessDenied, {}};
  }
}

DosResult<std::size_t> WriteAll(std::span<const char> bytes,
                                const std::function<WriteStep(std::span<const char> rest)>& put) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const WriteStep step = put(bytes.subspan(taken));
    if (step.again) continue;
    if (step.failure) {
      if (step.failure->action == ErrnoAction::ShortWrite) break;
      return {taken, Dispatch(*step.failure)};
    }
    if (step.put == 0) break;  // nothing more taken: the disk is full
    taken += step.put;
  }
  return {taken, DosError::None};
}

namespace {

ErrnoVerdict RefusalVerdict(DosError error) {
  return {ErrnoAction::Refuse, error, {}};
}

ErrnoVerdict RowVerdict(const ErrorRow& row, ErrnoContext context, DeviceKind device) {
  constexpr ErrnoVerdict kIgnore{ErrnoAction::Ignore, DosError::None, {}};
  const bool sync = context == ErrnoContext::Sync;
  switch (row.meaning) {
    case ErrorMeaning::Refuse:
      if (sync && row.error == DosError::InvalidFunction) return kIgnore;
      return RefusalVerdict(row.error);
    case ErrorMeaning::NoSpace:
      return NoSpaceVerdict(context, device);
    case ErrorMeaning::TooLarge:
      if (context == ErrnoContext::Write) return NoSpaceVerdict(context, device);
      return RefusalVerdict(row.error);
    case ErrorMeaning::WriteProtect:
      if (sync) return kIgnore;
      if (CallWrites(context)) return {ErrnoAction::Critical, DosError::None, {row.fault, device}};
      return RefusalVerdict(row.error);
    case ErrorMeaning::Critical:
      return {ErrnoAction::Critical, DosError::None, {row.fault, device}};
  }
  return RefusalVerdict(row.error);
}

}  // namespace

ErrnoVerdict VerdictOf(std::span<const ErrorRow> table, std::int64_t code, ErrnoContext context,
                       DeviceKind device) {
  for (const ErrorRow& row : table) {
    if (row.code == code) return RowVerdict(row, context, device);
  }
  return RefusalVerdict(DosError::InvalidFunction);
}

}  // namespace velto
