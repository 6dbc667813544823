#include "platform/posix/place_maker_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/archive_reader_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/lines_file_posix.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/place_posix.h"

namespace velto {
namespace {

// One place: its directory, and the seams that take names in it.
class PosixPlace final : public PlacedSeams {
 public:
  // At the directory open as `directory_fd` (taken over), reached by `path`; stamps by the
  // zone's table the places share.
  PosixPlace(int directory_fd, const std::string& path, std::shared_ptr<posix::ZoneTable> zone)
      : place_(directory_fd, path),
        file_system_(MakePosixFileSystem(&place_, std::move(zone))),
        lines_file_(MakePosixLinesFile(place_)),
        archives_(MakeArchiveReader(place_)) {}

  FileSystem& file_system() override { return *file_system_; }
  LinesFile& lines_file() override { return *lines_file_; }
  ArchiveReader& archives() override { return *archives_; }

 private:
  posix::RunPlace place_;
  std::unique_ptr<FileSystem> file_system_;
  std::unique_ptr<LinesFile> lines_file_;
  std::unique_ptr<ArchiveReader> archives_;
};

}  // namespace

PosixPlaceMaker::PosixPlaceMaker()
    : start_fd_(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)),
      start_path_(posix::WorkingDirectory()) {}

PosixPlaceMaker::~PosixPlaceMaker() {
  if (start_fd_ >= 0) close(start_fd_);
}

std::unique_ptr<PlacedSeams> PosixPlaceMaker::MakePlace() {
  std::shared_ptr<posix::ZoneTable> zone;
  {
    const std::lock_guard<std::mutex> hold(zone_mutex_);
    if (!zone_) zone_ = std::make_shared<posix::ZoneTable>();
    zone = zone_;
  }
  const int copy = start_fd_ >= 0 ? fcntl(start_fd_, F_DUPFD_CLOEXEC, 0) : -1;
  return std::make_unique<PosixPlace>(copy >= 0 ? copy : AT_FDCWD, start_path_, std::move(zone));
}

}  // namespace velto
