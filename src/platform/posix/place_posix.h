#pragma once
// The run's own current directory on POSIX: a directory descriptor that every relative name of
// the run is taken in (the *at() calls), in place of the process's working directory, which no
// run changes. Each run has its own, so that runs never share a place; a place is used by one
// thread at a time.

#include <fcntl.h>

#include <string>
#include <utility>

#include "platform/non_copyable.h"

namespace velto::posix {

class RunPlace : NonCopyable {
 public:
  // Where the process is: its working directory, until the run enters another.
  RunPlace() = default;
  // At the directory open as `directory_fd` (an O_PATH descriptor, taken over), reached by
  // `path`: a place that starts where the process started, whatever it has entered since.
  RunPlace(int directory_fd, std::string path)
      : fd_(directory_fd), entered_path_(std::move(path)) {}
  ~RunPlace();

  // The descriptor relative names are taken in: AT_FDCWD until Enter, then the directory
  // entered.
  int Directory() const { return fd_; }
  // Its absolute path by the name the system gave it when first asked since it was entered
  // (read once: a run makes its full paths and walks them by that one name, and a rename
  // since leaves both agreeing on it); empty, errno set, when it has none (removed), which is
  // asked again each time.
  std::string Path() const;
  // Takes over `directory_fd` (an O_PATH descriptor of a directory) as the run's place;
  // `path` is its path as reached, told where the system cannot name the descriptor (no /proc).
  void Enter(int directory_fd, std::string path);

 private:
  int fd_ = AT_FDCWD;
  std::string entered_path_;
  mutable std::string known_path_;  // the name the system gave, once asked; empty till then
};

}  // namespace velto::posix
