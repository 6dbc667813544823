#include "platform/windows/place_maker_windows.h"

#include "platform/windows/case_rule_windows.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/lines_file_windows.h"

namespace velto {
namespace {

// One place: its drive and directories, and the seams that take names in them. This build
// reads no archive.
class WindowsPlace final : public PlacedSeams {
 public:
  explicit WindowsPlace(const windows::PlaceStart& start)
      : place_(start),
        file_system_(MakeWindowsFileSystem(&place_)),
        lines_file_(MakeWindowsLinesFile(place_)) {}

  FileSystem& file_system() override { return *file_system_; }
  LinesFile& lines_file() override { return *lines_file_; }
  ArchiveReader& archives() override { return archives_; }

 private:
  windows::RunPlace place_;
  std::unique_ptr<FileSystem> file_system_;
  std::unique_ptr<LinesFile> lines_file_;
  NoArchiveReader archives_;
};

}  // namespace

WindowsPlaceMaker::WindowsPlaceMaker() : start_(windows::ReadPlaceStart()) {
  static_cast<void>(windows::SystemCaseRule());
}

std::unique_ptr<PlacedSeams> WindowsPlaceMaker::MakePlace() {
  return std::make_unique<WindowsPlace>(start_);
}

}  // namespace velto
