#pragma once
// The DOS file services on a POSIX system: one drive, C:, whose root is "/"; open files are
// file descriptors; the full paths the rules above the seam make are taken apart as they stand,
// and what lies below the run's directory is walked from its descriptor. The
// listing and the report are opened by the rules of an upload directory
// (guarded_open_posix.h); a report path that names a descriptor given to the process
// (/dev/stdout, /dev/fd/N) writes to that descriptor; flock, exclusive and not waiting, for
// the report's lock.

#include <memory>

#include "platform/file_system.h"
#include "platform/posix/dos_time_posix.h"
#include "platform/posix/place_posix.h"

namespace velto {

// The file system of a run on this system in the run's `place`, which the platform's lines file
// and archive reader share; without one, in a place of its own (starting where the process is).
// Its stamps by `zone`'s table, shared by places, or by one of its own.
std::unique_ptr<FileSystem> MakePosixFileSystem(posix::RunPlace* place = nullptr,
                                                std::shared_ptr<posix::ZoneTable> zone = nullptr);

}  // namespace velto
