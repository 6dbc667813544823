#pragma once
// The platform the run is built on: one object per seam.

#include "platform/archive_reader.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/host_system.h"
#include "platform/lines_file.h"
#include "platform/place_maker.h"
#include "platform/printer.h"

namespace velto {

struct Platform {
  FileSystem& file_system;
  Clock& clock;
  Console& console;
  Printer& printer;
  // For --lines; a platform that names none writes no lines file and reads no archive.
  LinesFile& lines_file = NoLinesFile::Instance();
  ArchiveReader& archives = NoArchiveReader::Instance();
  // For a board run: a place of its own for each area checked at once; without it the areas
  // are checked one after another in this platform's own place.
  PlaceMaker* places = nullptr;
  // The system the build runs on, for the separator of the paths the run writes itself: POSIX
  // unless the system's platform says otherwise (Windows).
  HostSystem system = HostSystem::Posix;
};

}  // namespace velto
