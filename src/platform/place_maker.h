#pragma once
// Runs at once in one process: each gets the seams that hold a place (a current drive and
// directory) of its own, so that several areas of a board are checked side by side.
//
// What the places share is safe on several threads at once: the platform's Clock (each
// system's, and the twin's), the twin's tree, faults and countdowns. The Console and the Printer
// are the main thread's alone: a run on another thread never calls them. The process's own
// current directories are never changed.

#include <memory>

#include "platform/archive_reader.h"
#include "platform/file_system.h"
#include "platform/lines_file.h"
#include "platform/non_copyable.h"

namespace velto {

// The seams of one place: the file system, the lines file and the archive reader that take
// names in it. Used by one thread at a time; several of them may be used at once. Each file
// system holds its own wait check (WaitCheckHolder), set by the run that uses the place.
class PlacedSeams : NonCopyable {
 public:
  virtual ~PlacedSeams() = default;
  virtual FileSystem& file_system() = 0;
  virtual LinesFile& lines_file() = 0;
  virtual ArchiveReader& archives() = 0;
};

// Makes places that start where the process started (its current drive and directories at the
// start), whatever any other place has entered since. Safe to call from any thread.
class PlaceMaker : NonCopyable {
 public:
  virtual ~PlaceMaker() = default;
  virtual std::unique_ptr<PlacedSeams> MakePlace() = 0;
};

}  // namespace velto
