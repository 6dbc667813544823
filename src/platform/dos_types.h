#pragma once
// Values that cross the platform seam: DOS error codes, device failures and their handler.

#include <cstdint>
#include <string>
#include <utility>

namespace velto {

// The error code a refused DOS call returns (carry set, code in AX).
enum class DosError : std::uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
  NoMoreFiles = 18,
  SharingViolation = 32,  // extended error 20h
  LockViolation = 33,     // extended error 21h
  CannotMake = 82,        // no room for another directory entry
};

// What a call answers: a value, or the code it was refused with. A refusal may carry the
// system's own reason: with PathNotFound which directory is missing ("/srv/bbs does not
// exist"); with another error one line that names the file refused and why (a rule of this
// system, the process that holds a lock).
template <class T>
struct DosResult {
  DosResult(T answer = {}, DosError refusal = DosError::None, std::string why = {})
      : value(std::move(answer)), error(refusal), reason(std::move(why)) {}
  T value{};
  DosError error = DosError::None;
  std::string reason;
  bool ok() const { return error == DosError::None; }
};

// An answer with no value.
struct DosStatus {
  DosStatus(DosError refusal = DosError::None, std::string why = {})
      : error(refusal), reason(std::move(why)) {}
  DosError error = DosError::None;
  std::string reason;
  bool ok() const { return error == DosError::None; }
};

// The kind of device failure the system reports through its critical-error call.
enum class CriticalError : std::uint8_t {
  SharingViolation,  // DOS 3.0 and later: extended error 20h or 21h
  WriteProtect,
  UnknownUnit,
  PrinterOutOfPaper,
  WriteFault,
  NotReady,
  UnknownMedia,
  OtherFailure,
};

// Whether the failing device is a disk or a character device; the numbers differ.
enum class DeviceKind : std::uint8_t { Disk, Character };

// One device failure met inside a system call.
struct CriticalFault {
  CriticalError error = CriticalError::OtherFailure;
  DeviceKind device = DeviceKind::Disk;
};

// Installed at start-up; the platform calls it when a device fails inside a call. It never
// returns to the failing call (it throws the run-time stop).
class CriticalErrorHandler {
 public:
  virtual ~CriticalErrorHandler() = default;
  [[noreturn]] virtual void OnCriticalError(const CriticalFault& fault) = 0;
};

// Asked, about four times a second, by a platform service that waits on outside input (a fifo
// or a terminal that gives or takes nothing), and as often as it goes on by one that works
// long on a stranger's input (an archive read). Returns when the wait may go on; throws the
// run-time stop when a break or a termination signal ends the run, or when a stop under way
// has waited long enough.
class WaitCheck {
 public:
  virtual ~WaitCheck() = default;
  virtual void WhileWaiting() = 0;
};

// Holds the installed handler; a platform service calls Raise and does not go on. Holds the
// wait check as well, which a waiting service asks.
class CriticalErrorSink {
 public:
  void SetCriticalErrorHandler(CriticalErrorHandler* handler) { handler_ = handler; }
  [[noreturn]] void RaiseCritical(const CriticalFault& fault) const;
  void SetWaitCheck(WaitCheck* check) { wait_check_ = check; }
  void WhileWaiting() const {
    if (wait_check_ != nullptr) wait_check_->WhileWaiting();
  }

 private:
  CriticalErrorHandler* handler_ = nullptr;
  WaitCheck* wait_check_ = nullptr;
};

}  // namespace velto
