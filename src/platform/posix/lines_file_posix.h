#pragma once
// The file of --lines on POSIX: a path of the system; the file system opens it
// (FileSystem::OpenLines), this tells where its paths lead.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/lines_file.h"
#include "platform/posix/place_posix.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output (the screen, the failure report) goes to
// standard error instead.
void GiveStandardOutputToLines();
// The descriptor "-" writes the lines to: standard output as GiveStandardOutputToLines kept it,
// else descriptor 1.
int KeptStandardOutput();

// Where the directory open as `directory_fd` lies: the run's directory `place_fd` (the checked
// one during a run), inside it, or elsewhere; its parents looked at, by their descriptors, up
// to the root.
LinesNesting NestingOfFolder(int directory_fd, int place_fd);

// Whether a regular lines file reached through the descriptor `fd` (its status `status`; "-",
// /dev/stdout, /dev/fd/N) is refused: AccessDenied with the reason, or none. Refused: more
// than one hard link, or a file that lies
// in the run's directory `place_fd` or inside it. Its folder is told by the name /proc gives
// the descriptor, opened and judged as a lines file's folder is (NestingOfFolder), and the
// file found there must be the descriptor's; where /proc tells no name, only the hard links
// are looked at.
DosStatus RefusalOfGivenLines(int fd, const struct stat& status, std::string_view shown,
                              int place_fd);

// The lines file's paths on this system, a relative one taken in the run's `place`.
std::unique_ptr<LinesFile> MakePosixLinesFile(const posix::RunPlace& place);

}  // namespace velto
