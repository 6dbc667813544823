#pragma once
// The file of --lines on POSIX: a path of the system, opened for appending.

#include <string>
#include <string_view>

#include "platform/lines_file.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output (the screen, the failure report) goes to
// standard error instead.
void GiveStandardOutputToLines();

class PosixLinesFile : public LinesFile {
 public:
  // Waits on a fifo or a pipe ask the wait check of `sink`.
  explicit PosixLinesFile(const CriticalErrorSink& sink) : sink_(sink) {}
  ~PosixLinesFile() override;

  std::string Anchor(std::string_view path) override;
  PlainPlace Locate(std::string_view path) override;
  std::string Open(std::string_view path) override;
  std::string Append(std::string_view bytes) override;
  std::string Close() override;

 private:
  const CriticalErrorSink& sink_;
  int fd_ = -1;
  bool waits_ = false;    // a fifo, a pipe or a device: each write waits for room first
  bool regular_ = false;  // a regular file of its own: synced at the close
  bool owned_ = false;    // false for standard output
  std::string path_;      // for messages
};

}  // namespace velto
