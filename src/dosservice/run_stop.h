#pragma once
// The one way a run stops early: a run-time error, a break, or a termination signal. Thrown
// where the failure arises and caught only at the top, which writes the report and picks the
// exit code.

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "platform/dos_types.h"

namespace velto {

// Why the run stops.
enum class StopKind : std::uint8_t { RunError, Break, Signal };

struct RunStop : std::exception {
  RunStop(StopKind stop_kind, std::uint8_t error_number, int signal_number,
          std::string detail_line = {})
      : kind(stop_kind),
        number(error_number),
        signal(signal_number),
        detail(std::move(detail_line)) {}
  const char* what() const noexcept override { return "run stopped"; }

  StopKind kind = StopKind::RunError;
  std::uint8_t number = 0;  // the run-time error number, 1 to 255
  int signal = 0;           // for StopKind::Signal
  std::string detail;       // a line for standard error that says why, or empty
};

// Stops the run with run-time error `number`; never returns. `detail` says on standard error
// why, where the failure report alone would not (a refused name and the rule that refused it).
[[noreturn]] inline void RaiseRunError(std::uint8_t number, std::string detail = {}) {
  throw RunStop{StopKind::RunError, number, 0, std::move(detail)};
}

// The run-time error numbers this program raises.
namespace run_error {
inline constexpr std::uint8_t kIllegalFunctionCall = 5;
inline constexpr std::uint8_t kOutOfMemory = 7;
inline constexpr std::uint8_t kSubscriptOutOfRange = 9;
inline constexpr std::uint8_t kDeviceTimeout = 24;
inline constexpr std::uint8_t kDeviceFault = 25;
inline constexpr std::uint8_t kOutOfPaper = 27;
inline constexpr std::uint8_t kBadFileNameOrNumber = 52;
inline constexpr std::uint8_t kFileNotFound = 53;
inline constexpr std::uint8_t kDeviceIoError = 57;
inline constexpr std::uint8_t kDiskFull = 61;
inline constexpr std::uint8_t kInputPastEndOfFile = 62;
inline constexpr std::uint8_t kBadRecordNumber = 63;
inline constexpr std::uint8_t kBadFileName = 64;
inline constexpr std::uint8_t kTooManyFiles = 67;
inline constexpr std::uint8_t kDeviceUnavailable = 68;
inline constexpr std::uint8_t kPermissionDenied = 70;
inline constexpr std::uint8_t kDiskNotReady = 71;
inline constexpr std::uint8_t kDiskMediaError = 72;
inline constexpr std::uint8_t kPathFileAccessError = 75;
inline constexpr std::uint8_t kPathNotFound = 76;
}  // namespace run_error

// A read, write or close of a disk file that the system refuses with an error code: 70 for a
// sharing or lock violation, else 75.
inline std::uint8_t DiskRefusalNumber(DosError error) {
  const bool shared = error == DosError::SharingViolation || error == DosError::LockViolation;
  return shared ? run_error::kPermissionDenied : run_error::kPathFileAccessError;
}

}  // namespace velto
