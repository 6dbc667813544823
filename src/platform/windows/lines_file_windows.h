#pragma once
// The file of --lines on Windows: a path of the system (UTF-8 here), opened for appending.

#include <memory>

#include "platform/lines_file.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output goes to standard error instead.
void GiveStandardOutputToLines();

// The lines file of a run on this system.
std::unique_ptr<LinesFile> MakeWindowsLinesFile();

}  // namespace velto
