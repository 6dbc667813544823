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
  PosixLinesFile() = default;
  ~PosixLinesFile() override;
  PosixLinesFile(const PosixLinesFile&) = delete;
  PosixLinesFile& operator=(const PosixLinesFile&) = delete;

  std::string Anchor(std::string_view path) override;
  PlainPlace Locate(std::string_view path) override;
  std::string Open(std::string_view path) override;
  std::string Append(std::string_view bytes) override;
  std::string Close() override;

 private:
  int fd_ = -1;
  bool owned_ = false;  // false for standard output
  std::string path_;    // for messages
};

}  // namespace velto
