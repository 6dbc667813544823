#pragma once
// Runs at once in one process: each gets the seams that hold a place (a current drive and
// directory) of its own, so that several areas of a board are checked side by side.

#include <memory>

#include "platform/archive_reader.h"
#include "platform/file_system.h"
#include "platform/lines_file.h"
#include "platform/non_copyable.h"

namespace velto {

// The seams of one place: the file system, the lines file and the archive reader that take
// names in it. Used by one thread at a time; several of them may be used at once.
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
