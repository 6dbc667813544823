#pragma once
// The file of --lines on POSIX: a path of the system, opened for appending.

#include <memory>

#include "platform/lines_file.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output (the screen, the failure report) goes to
// standard error instead.
void GiveStandardOutputToLines();

// The lines file of a run on this system: waits on a fifo or a pipe ask the wait check of `sink`.
std::unique_ptr<LinesFile> MakePosixLinesFile(const CriticalErrorSink& sink);

}  // namespace velto
