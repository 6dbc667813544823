#pragma once
// The platform of a run on a POSIX system: one object per seam, owned here.

#include <memory>
#include <string>
#include <vector>

#include "platform/host_system.h"
#include "platform/non_copyable.h"
#include "platform/platform.h"
#include "platform/posix/archive_reader_posix.h"
#include "platform/posix/broken_pipe_posix.h"
#include "platform/posix/clock_posix.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/lines_file_posix.h"
#include "platform/posix/place_maker_posix.h"
#include "platform/posix/place_posix.h"
#include "platform/posix/printer_posix.h"
#include "platform/posix/standard_descriptors_posix.h"

namespace velto {

class PosixPlatform : NonCopyable {
 public:
  // Which system this is, for the usage text.
  static constexpr HostSystem kHostSystem = HostSystem::Posix;

  // The seams, valid while this object lives.
  Platform platform() {
    return {*file_system_, clock_, console_, printer_, *lines_file_, *archives_, &places_};
  }

  // For "--lines -": standard output for the lines, the screen on standard error.
  static void GiveStandardOutputToLines() { velto::GiveStandardOutputToLines(); }

  // The command line's arguments as the system hands them over.
  static std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  }

 private:
  // Made first: a standard descriptor closed at the start is opened on /dev/null before any
  // file of the run (the terminal, the listing, the report) can take its number.
  struct StandardDescriptors {
    StandardDescriptors() { posix::OpenClosedStandardDescriptors(); }
  };
  StandardDescriptors standard_descriptors_;
  // For the whole run: a report written into a closed pipe fails as a write.
  IgnoredBrokenPipe broken_pipe_;
  // The run's current directory, shared by the seams that take names in it.
  posix::RunPlace place_;
  std::unique_ptr<FileSystem> file_system_ = MakePosixFileSystem(&place_);
  PosixClock clock_;
  PosixConsole console_;
  PosixPrinter printer_;
  std::unique_ptr<LinesFile> lines_file_ = MakePosixLinesFile(place_);
  std::unique_ptr<ArchiveReader> archives_ = MakeArchiveReader(place_);
  // Places of their own for the areas of a board checked at once, each starting where the
  // process started (opened now, after the standard descriptors).
  PosixPlaceMaker places_;
};

using NativePlatform = PosixPlatform;

}  // namespace velto
