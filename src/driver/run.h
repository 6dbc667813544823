#pragma once
// The run from the command tail to the exit code: the run's steps in order, and the one stop
// that every failure, break and termination ends in.

#include <string_view>

#include "driver/run_options.h"
#include "platform/platform.h"

namespace velto {

// Exit codes besides a run-time error's own number.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitBreak = 130;
// A fault of the program itself (an exception no step expects): told on standard error.
inline constexpr int kExitInternalError = 255;

// Runs VELTO on the platform with DOS's command tail and the options; gives the process's exit
// code.
int RunVelto(Platform& platform, std::string_view command_tail, const RunOptions& options = {});

}  // namespace velto
