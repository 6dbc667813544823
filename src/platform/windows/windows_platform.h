#pragma once
// The platform of a run on Windows: one object per seam, owned here.

#include <memory>
#include <string>
#include <vector>

#include "platform/host_system.h"
#include "platform/non_copyable.h"
#include "platform/platform.h"
#include "platform/windows/clock_windows.h"
#include "platform/windows/console_windows.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/lines_file_windows.h"
#include "platform/windows/place_maker_windows.h"
#include "platform/windows/place_windows.h"
#include "platform/windows/printer_windows.h"

namespace velto {

class WindowsPlatform : NonCopyable {
 public:
  // Which system this is, for the usage text.
  static constexpr HostSystem kHostSystem = HostSystem::Windows;

  // The seams, valid while this object lives.
  Platform platform() {
    return {*file_system_, clock_,    console_, printer_,
            *lines_file_,  archives_, &places_, kHostSystem};
  }

  // For "--lines -": standard output for the lines, the screen on standard error.
  static void GiveStandardOutputToLines() { velto::GiveStandardOutputToLines(); }

  // The command line's arguments in UTF-8, from the wide command line (main's are in the
  // ANSI code page, which cannot hold every name).
  static std::vector<std::string> Arguments(int argc, char** argv);

 private:
  // The run's current drive and directories, shared by the seams that take names in them.
  windows::RunPlace place_;
  std::unique_ptr<FileSystem> file_system_ = MakeWindowsFileSystem(&place_);
  WindowsClock clock_;
  WindowsConsole console_;
  WindowsPrinter printer_;
  // The cross toolchain has no libarchive: lines without descriptions.
  NoArchiveReader archives_;
  std::unique_ptr<LinesFile> lines_file_ = MakeWindowsLinesFile(place_);
  // Places of their own for the areas of a board checked at once, each starting where the
  // process started.
  WindowsPlaceMaker places_;
};

using NativePlatform = WindowsPlatform;

}  // namespace velto
