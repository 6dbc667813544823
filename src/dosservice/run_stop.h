#pragma once
// The one way a run stops early: a run-time error, a break, or a termination signal. Thrown
// where the failure arises and caught only at the top, which writes the report and picks the
// exit code.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "dosservice/run_error.h"

namespace velto {

// Why the run stops.
enum class StopKind : std::uint8_t { RunError, Break, Signal };

struct RunStop : std::exception {
  RunStop(StopKind stop_kind, RunError run_error, int signal_number, std::string detail_line = {},
          std::string failure_cause = {})
      : kind(stop_kind),
        error(run_error),
        signal(signal_number),
        detail(std::move(detail_line)),
        cause(std::move(failure_cause)) {}
  const char* what() const noexcept override { return "run stopped"; }

  StopKind kind = StopKind::RunError;
  RunError error = RunError::IllegalFunctionCall;  // for StopKind::RunError
  int signal = 0;                                  // for StopKind::Signal
  // The line for standard error, without the program's name: what failed and why. Empty when
  // the place of the failure knew only the cause: the top then names what the run was doing.
  std::string detail;
  std::string cause;  // why, when `detail` is empty
};

// Stops the run with run-time error `error`; never returns. `detail` says on standard error
// what failed and why ("PATH: listing not found").
[[noreturn]] inline void RaiseRunError(RunError error, std::string detail = {}) {
  throw RunStop{StopKind::RunError, error, 0, std::move(detail)};
}

// The same for a failure whose place knows why but not of what.
[[noreturn]] inline void RaiseRunErrorFor(RunError error, std::string cause) {
  throw RunStop{StopKind::RunError, error, 0, {}, std::move(cause)};
}

// Notes the stop a wait check met (a break, a signal, a wait given up), which it did not throw
// through the platform: the call that waited answers WaitEnded, and StopOnDeviceFailure
// throws the stop noted. Kept per thread, for the run of that thread.
void NoteWaitStop(std::exception_ptr stop);
// Throws the stop NoteWaitStop noted.
[[noreturn]] void RaiseWaitStop();

// The critical-error stop: when `error` carries a device failure (DeviceFailureOf), stops the
// run with the run-time error for it, its cause said on standard error; a wait the wait check
// ended (WaitEnded) stops it with the stop the check noted; returns otherwise.
inline void StopOnDeviceFailure(DosError error) {
  if (error == DosError::WaitEnded) RaiseWaitStop();
  if (const std::optional<CriticalFault> fault = DeviceFailureOf(error)) {
    RaiseRunErrorFor(RunErrorFor(*fault), std::string(CauseText(*fault)));
  }
}

// A call's answer, passed on when it is a value or a refusal; a device failure in it stops
// the run (StopOnDeviceFailure). Every call of the file system above the platform goes
// through it, so that a device failure stops the run at the call it met.
template <class Answer>
Answer Checked(Answer answer) {
  StopOnDeviceFailure(answer.error);
  return answer;
}

}  // namespace velto
