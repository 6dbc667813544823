#pragma once
// The texts of the stop: the message of each run-time error and the failure report line.

#include <cstdint>
#include <string>
#include <string_view>

#include "dosservice/statement.h"
#include "platform/dos_types.h"

namespace velto {

// The message of a run-time error; "Unprintable error" for a number without one.
std::string_view MessageText(std::uint8_t number);

// CR LF, message, " in ", "line ", label, " of ", "module ", "VELTO   ", " at address ",
// SSSS:OOOO, CR LF.
std::string FailureReport(std::uint8_t number, Statement statement);

// The run-time error a device failure becomes, the first of the table that fits.
std::uint8_t CriticalErrorNumber(const CriticalFault& fault);

}  // namespace velto
