#include "dosservice/run_error.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/dos_path.h"
#include "platform/failure_text.h"

namespace velto {
namespace {

// One row of the message table.
struct RunErrorMessage {
  RunError error;
  std::string_view text;
};

// Every error with its message, in the order of the numbers.
constexpr RunErrorMessage kMessageTable[] = {
    {RunError::IllegalFunctionCall, "Illegal function call"},
    {RunError::OutOfMemory, "Out of memory"},
    {RunError::SubscriptOutOfRange, "Subscript out of range"},
    {RunError::DeviceTimeout, "Device timeout"},
    {RunError::DeviceFault, "Device fault"},
    {RunError::OutOfPaper, "Out of paper"},
    {RunError::BadFileNameOrNumber, "Bad file name or number"},
    {RunError::FileNotFound, "File not found"},
    {RunError::DeviceIoError, "Device I/O error"},
    {RunError::DiskFull, "Disk full"},
    {RunError::InputPastEndOfFile, "Input past end of file"},
    {RunError::BadRecordNumber, "Bad record number"},
    {RunError::BadFileName, "Bad file name"},
    {RunError::TooManyFiles, "Too many files"},
    {RunError::DeviceUnavailable, "Device unavailable"},
    {RunError::PermissionDenied, "Permission denied"},
    {RunError::DiskNotReady, "Disk not ready"},
    {RunError::DiskMediaError, "Disk-media error"},
    {RunError::PathFileAccessError, "Path/File access error"},
    {RunError::PathNotFound, "Path not found"},
};

bool SharedOrLocked(DosError error) {
  return error == DosError::SharingViolation || error == DosError::LockViolation;
}

// A read, write, lock or close of a disk file: a sharing or lock violation is 70, any other
// refusal 75.
RunError DiskFileRefusal(DosError error) {
  return SharedOrLocked(error) ? RunError::PermissionDenied : RunError::PathFileAccessError;
}

// An open of the report; only Create File tells a full directory by running out of handles.
RunError ReportOpenRefusal(DosError error, Operation operation) {
  switch (error) {
    case DosError::PathNotFound:
      return RunError::PathNotFound;
    case DosError::CannotMake:
      return RunError::TooManyFiles;
    case DosError::TooManyOpenFiles:
      return operation == Operation::CreateReport ? RunError::TooManyFiles
                                                  : RunError::PathFileAccessError;
    default:
      return DiskFileRefusal(error);
  }
}

RunError ListingOpenRefusal(DosError error) {
  switch (error) {
    case DosError::PathNotFound:
      return RunError::PathNotFound;
    case DosError::AccessDenied:
      return RunError::PathFileAccessError;
    case DosError::SharingViolation:
    case DosError::LockViolation:
      return RunError::PermissionDenied;
    default:  // the file is not there, or the open failed otherwise
      return RunError::FileNotFound;
  }
}

}  // namespace

std::string_view MessageText(std::uint8_t number) {
  const auto* row =
      std::find_if(std::begin(kMessageTable), std::end(kMessageTable),
                   [number](const RunErrorMessage& m) { return Number(m.error) == number; });
  return row != std::end(kMessageTable) ? row->text : "Unprintable error";
}

RunError RunErrorFor(Operation operation, DosError error) {
  if (const std::optional<CriticalFault> fault = DeviceFailureOf(error)) return RunErrorFor(*fault);
  switch (operation) {
    case Operation::OpenListing:
      return ListingOpenRefusal(error);
    case Operation::OpenReport:
    case Operation::CreateReport:
      return ReportOpenRefusal(error, operation);
    case Operation::PositionReport:
      return RunError::BadRecordNumber;
    case Operation::CommitReport:
      return RunError::PathFileAccessError;
    case Operation::ChangeDirectory:
      // Set Current Directory answers "path not found" or "access denied"; no handle left to
      // reach the directory is the second.
      return error == DosError::AccessDenied || error == DosError::TooManyOpenFiles
                 ? RunError::PathFileAccessError
                 : RunError::PathNotFound;
    case Operation::Walk:
      // The directory walked gone (removed mid-run); any other refusal a directory that may
      // be entered but not read.
      return error == DosError::PathNotFound ? RunError::PathNotFound : DiskFileRefusal(error);
    case Operation::DiskFileIo:
      return DiskFileRefusal(error);
    case Operation::DeviceIo:
      return RunError::DeviceIoError;
  }
  return RunError::PathFileAccessError;
}

RunError RunErrorFor(const CriticalFault& fault) {
  const bool disk = fault.device == DeviceKind::Disk;
  switch (fault.error) {
    case CriticalError::SharingViolation:
    case CriticalError::WriteProtect:
      return RunError::PermissionDenied;
    case CriticalError::UnknownUnit:
      return RunError::DeviceUnavailable;
    case CriticalError::PrinterOutOfPaper:
      return RunError::OutOfPaper;
    case CriticalError::WriteFault:
      return RunError::DeviceFault;
    case CriticalError::NotReady:
      return disk ? RunError::DiskNotReady : RunError::DeviceTimeout;
    case CriticalError::UnknownMedia:
      return disk ? RunError::DiskMediaError : RunError::DeviceIoError;
    case CriticalError::OtherFailure:
      break;
  }
  return RunError::DeviceIoError;
}

std::string_view CauseText(DosError error) {
  if (const std::optional<CriticalFault> fault = DeviceFailureOf(error)) return CauseText(*fault);
  switch (error) {
    case DosError::None:
      return "failed";
    case DosError::FileNotFound:
      return "no such file";
    case DosError::PathNotFound:
      return "no such directory";
    case DosError::TooManyOpenFiles:
      return "too many open files";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::InvalidHandle:
      return "bad file handle";
    case DosError::InvalidDrive:
      return "no such drive";
    case DosError::NoMoreFiles:
      return "no more files";
    case DosError::SharingViolation:
      return "in use by another process";
    case DosError::LockViolation:
      return "locked by another process";
    case DosError::CannotMake:
      return "no room for another directory entry";
    case DosError::InvalidFunction:
    case DosError::DeviceFailureBase:
    case DosError::WaitEnded:
      break;
  }
  return "refused by the system";
}

std::string_view CauseText(const CriticalFault& fault) {
  const bool disk = fault.device == DeviceKind::Disk;
  switch (fault.error) {
    case CriticalError::SharingViolation:
      return "in use by another process";
    case CriticalError::WriteProtect:
      return "read-only file system";
    case CriticalError::UnknownUnit:
      return "no such device";
    case CriticalError::PrinterOutOfPaper:
      return "out of paper";
    case CriticalError::WriteFault:
      return disk ? "write fault: the data could not be stored" : "write fault";
    case CriticalError::NotReady:
      return disk ? "drive not ready (no medium)" : "device not ready";
    case CriticalError::UnknownMedia:
      return "unknown medium";
    case CriticalError::OtherFailure:
      break;
  }
  return "input/output error";
}

std::string RefusalDetail(std::string_view subject, std::string_view what, DosError error,
                          std::string_view reason) {
  // A rule's refusal: the system's line names the file refused, which may be a component.
  if (!reason.empty() && error != DosError::PathNotFound) return std::string(reason);
  while (subject.size() > 1 && IsDosSeparator(subject.back()) &&
         !(subject.size() == 3 && HasDriveColon(subject))) {
    subject.remove_suffix(1);
  }
  if (error == DosError::FileNotFound)
    return FailureText(subject, std::string(what) + " not found");
  return FailureText(subject, FailureText(what, reason.empty() ? CauseText(error) : reason));
}

}  // namespace velto
