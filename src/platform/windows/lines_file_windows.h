#pragma once
// The file of --lines on Windows: a path of the system (UTF-8 here); the file system opens it
// (FileSystem::OpenLines), this tells where its paths lead.

#include <memory>

#include "platform/lines_file.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output goes to standard error instead.
void GiveStandardOutputToLines();
// The handle "-" writes the lines to: standard output as GiveStandardOutputToLines kept it.
void* KeptStandardOutput();

// The lines file's paths on this system.
std::unique_ptr<LinesFile> MakeWindowsLinesFile();

}  // namespace velto
