#pragma once
// Places for runs at once on POSIX: the process's working directory opened once, when the
// maker is made at the start, and each place a RunPlace of its own on a copy of that
// descriptor, with its own file system, lines file and archive reader in it. The process's
// working directory is never changed.

#include <memory>
#include <mutex>
#include <string>

#include "platform/place_maker.h"
#include "platform/posix/dos_time_posix.h"

namespace velto {

class PosixPlaceMaker : public PlaceMaker {
 public:
  // Opens the working directory as it is now: the start of every place.
  PosixPlaceMaker();
  ~PosixPlaceMaker() override;

  // A place at the start. Where the start could not be opened (a removed working directory) or
  // copied, the place takes its names in the process's working directory, which no run
  // changes: the same directory.
  std::unique_ptr<PlacedSeams> MakePlace() override;

 private:
  int start_fd_ = -1;       // O_PATH, close-on-exec; -1 when the open failed
  std::string start_path_;  // its path at the start, for a system without /proc
  // The local time's table every place's stamps share: each zone's span found once, and no
  // place's thread takes the C library's time-zone lock per file. Made with the first place,
  // so that a single run, which makes none, does not fill it.
  std::shared_ptr<posix::ZoneTable> zone_;
  std::mutex zone_mutex_;  // held while the first place makes the table
};

}  // namespace velto
