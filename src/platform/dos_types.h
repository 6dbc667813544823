#pragma once
// Values that cross the platform seam: DOS error codes, device failures and their handler.

#include <cstdint>
#include <optional>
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
  // Not a refusal: the first of the answers that carry a device failure (DeviceFailure).
  DeviceFailureBase = 0x100,
  // Not a refusal: a wait on outside input given up because the wait check ended it (the run
  // stops, WaitCheck).
  WaitEnded = 0x200,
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

// A device failure as a call answers it: DeviceFailureBase with the failure's kind and its
// device in the low byte, so that a refusal and a device failure travel in one answer.
constexpr DosError DeviceFailure(CriticalFault fault) {
  const unsigned character = fault.device == DeviceKind::Character ? 0x80U : 0U;
  return static_cast<DosError>(static_cast<unsigned>(DosError::DeviceFailureBase) | character |
                               static_cast<unsigned>(fault.error));
}

// The device failure an answer carries, or nullopt for a refusal or a success.
constexpr std::optional<CriticalFault> DeviceFailureOf(DosError error) {
  const auto code = static_cast<unsigned>(error);
  if ((code & 0xFF00U) != static_cast<unsigned>(DosError::DeviceFailureBase)) return std::nullopt;
  return CriticalFault{static_cast<CriticalError>(code & 0x7FU),
                       (code & 0x80U) != 0 ? DeviceKind::Character : DeviceKind::Disk};
}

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

// Asked, about four times a second, by a platform service that waits on outside input (a fifo
// or a terminal that gives or takes nothing), and as often as it goes on by one that works
// long on a stranger's input (an archive read). True when the wait may go on; false when a
// break or a termination signal ends the run, or when a stop under way has waited long
// enough: the service then gives up at once and answers WaitEnded, and the layer above stops
// the run with the stop the check noted.
class WaitCheck {
 public:
  virtual ~WaitCheck() = default;
  virtual bool WhileWaiting() = 0;
};

// Holds the wait check, which a waiting service asks. A device failure comes back in the
// call's answer (DeviceFailure), never through here.
class WaitCheckHolder {
 public:
  void SetWaitCheck(WaitCheck* check) { wait_check_ = check; }
  // True when the wait may go on (always, without a check in place).
  bool WhileWaiting() const { return wait_check_ == nullptr || wait_check_->WhileWaiting(); }

 private:
  WaitCheck* wait_check_ = nullptr;
};

}  // namespace velto
