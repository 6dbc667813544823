#pragma once
// The file of --lines on Windows: a path of the system (UTF-8 here), opened for appending.

#include <string>
#include <string_view>

#include "platform/lines_file.h"

namespace velto {

// For "--lines -", before anything of the run is set up: standard output is kept for the lines
// alone, and the program's own standard output goes to standard error instead.
void GiveStandardOutputToLines();

class WindowsLinesFile : public LinesFile {
 public:
  ~WindowsLinesFile() override;

  std::string Anchor(std::string_view path) override;
  PlainPlace Locate(std::string_view path) override;
  std::string Open(std::string_view path) override;
  std::string Append(std::string_view bytes) override;
  std::string Close() override;

 private:
  void* handle_ = nullptr;
  bool owned_ = false;  // false for standard output
  std::string path_;
};

}  // namespace velto
