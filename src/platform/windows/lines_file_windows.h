#pragma once
// The file of --lines on Windows: a path of the system (UTF-8 here); the file system opens it
// (FileSystem::OpenLines), this tells where its paths lead.

#include <memory>
#include <string>

#include "platform/lines_file.h"
#include "platform/windows/place_windows.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output goes to standard error instead.
void GiveStandardOutputToLines();
// The handle "-" writes the lines to: standard output as GiveStandardOutputToLines kept it.
void* KeptStandardOutput();

// For a full path: the final path of the file's folder, or of the folder it would be made in
// when it does not exist (links followed), against the run's directory `current`'s.
LinesNesting NestingOfLines(const std::wstring& full_path, const std::wstring& current);

// The lines file's paths on this system, a relative one taken in the run's `place`.
std::unique_ptr<LinesFile> MakeWindowsLinesFile(const windows::RunPlace& place);

}  // namespace velto
