#pragma once
// The failure report line of the stop.

#include <cstdint>
#include <string>
#include <string_view>

#include "dosservice/run_error.h"
#include "dosservice/statement.h"

namespace velto {

// CR LF, message, " in ", "line ", label, " of ", "module ", "VELTO   ", " at address ",
// SSSS:OOOO, CR LF.
std::string FailureReport(std::uint8_t number, Statement statement);
inline std::string FailureReport(RunError error, Statement statement) {
  return FailureReport(Number(error), statement);
}

}  // namespace velto
