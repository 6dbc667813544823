#pragma once
// The run-time errors this program raises: their numbers, their message texts (one table) and
// the rules that turn a refusal of the system or a device failure into one of them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_types.h"

namespace velto {

// Every run-time error a step of the run can raise; the value is the error's number, which
// the exit status gives (the failure report shows the message).
enum class RunError : std::uint8_t {
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

constexpr std::uint8_t Number(RunError error) {
  return static_cast<std::uint8_t>(error);
}

// The message of a run-time error number; "Unprintable error" for a number without one.
std::string_view MessageText(std::uint8_t number);
inline std::string_view MessageText(RunError error) {
  return MessageText(Number(error));
}

// The operations whose refusals become run-time errors, each by a rule of its own.
enum class Operation : std::uint8_t {
  OpenListing,      // Open File of the listing
  OpenReport,       // Open File of an existing report
  CreateReport,     // Create File of a missing report
  PositionReport,   // a Move File Pointer in the report
  CommitReport,     // the report's data brought to stable storage
  ChangeDirectory,  // Set Current Directory
  Walk,             // Find First and Find Next, past their "nothing more" answers
  DiskFileIo,       // a read, write, lock or close of a disk file
  DeviceIo,         // a read, write or close of a character device
};

// The run-time error a refusal of `operation` with `error` becomes.
RunError RunErrorFor(Operation operation, DosError error);
// The run-time error a device failure becomes: the first row of the device table that fits.
RunError RunErrorFor(const CriticalFault& fault);

// What standard error says of a refusal, where the system gave no reason of its own.
std::string_view CauseText(DosError error);
// What standard error says of a device failure.
std::string_view CauseText(const CriticalFault& fault);

// The line standard error gets for a refusal of `subject` (a path as typed) by the operation
// `what` ("listing", "report"): "SUBJECT: WHAT not found" or "SUBJECT: WHAT: CAUSE", the
// cause being the system's `reason` for a missing directory (which one). The line a rule of
// the system gave (`reason` with any other error) stands as it is: it names the file the rule
// refused, which may be a component of the path. A subject that ends in separators is named
// without them (but for a root, "\\" or "D:\\"): no separator stands before the colon.
std::string RefusalDetail(std::string_view subject, std::string_view what, DosError error,
                          std::string_view reason = {});

}  // namespace velto
