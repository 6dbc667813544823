#pragma once
// One in-memory object per seam, and the Platform over them, for the unit tests. The platform's
// own file system is the first place; places made for a board run share its tree, faults,
// countdowns, clock and archives.

#include "platform/memory/clock_memory.h"
#include "platform/memory/console_memory.h"
#include "platform/memory/file_system_memory.h"
#include "platform/memory/lines_memory.h"
#include "platform/memory/place_maker_memory.h"
#include "platform/memory/printer_memory.h"
#include "platform/platform.h"

namespace velto {

struct MemoryPlatform {
  MemoryFileSystem file_system;
  FakeClock clock;
  MemoryConsole console;
  MemoryPrinter printer;

  MemoryLinesFile lines_file{file_system};
  MemoryArchiveReader archives;
  MemoryPlaceMaker places{file_system, lines_file, archives};

  Platform platform() {
    return Platform{file_system, clock, console, printer, lines_file, archives, &places};
  }
};

}  // namespace velto
