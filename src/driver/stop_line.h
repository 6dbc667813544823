#pragma once
// The line a run-time stop writes on standard error: what failed and why, Unix style
// ("velto: /srv/bbs/lists/NOSUCH.BBS: listing not found").

#include <string>

#include "dosservice/run_stop.h"
#include "dosservice/statement.h"
#include "driver/command_tail.h"

namespace velto {

// The whole line, "velto: " to the newline; control characters as "?", so that a name cannot
// move the terminal's cursor or end the line. A stop whose place knew only why names what the
// run was working on at `at`.
std::string StopLine(const RunStop& stop, Statement at, const CommandPaths& paths);

}  // namespace velto
