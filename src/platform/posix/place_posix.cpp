#include "platform/posix/place_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/path_posix.h"

namespace velto::posix {

RunPlace::~RunPlace() {
  if (fd_ >= 0) close(fd_);
}

void RunPlace::Enter(int directory_fd, std::string path) {
  if (fd_ >= 0) close(fd_);
  fd_ = directory_fd;
  entered_path_ = std::move(path);
  known_path_.clear();
}

std::string RunPlace::Path() const {
  if (fd_ == AT_FDCWD) return WorkingDirectory();
  // A removed directory keeps no name, as getcwd tells of a removed working directory.
  struct stat status;
  if (fstat(fd_, &status) != 0) return {};
  if (status.st_nlink == 0) {
    errno = ENOENT;
    return {};
  }
  if (!known_path_.empty()) return known_path_;
  std::string path(4096, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  const ssize_t length = readlink(link.c_str(), path.data(), path.size());
  if (length < 0 && errno == ENOENT) return entered_path_;  // no /proc: the path as reached
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path.front() != '/') {
    if (length >= 0) errno = ENAMETOOLONG;
    return {};
  }
  path.resize(static_cast<std::size_t>(length));
  known_path_ = path;
  return path;
}

}  // namespace velto::posix
