#pragma once
// Makes a listing or report name a full DOS path before it is opened.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace velto {

// Drive, current directory for a relative name, components as typed (the lookup tries that
// spelling first) with "." and ".." resolved: a full path of at most 129 characters. Raises
// RunError::BadFileName or RunError::DeviceUnavailable.
std::string MakeFullPath(FileSystem& file_system, std::string_view path);

// The directory rule: the directory to check made a full path, as Set Current Directory takes
// it. The drive or network root and the current directory as the path rule takes them, then
// the components as typed (the lookup tries that spelling first): "." and empty ones (doubled
// separators) dropped, ".." climbing, at the root staying there; no character refused, no
// length limit. A drive's letter and colon alone name that drive's current directory. An empty
// path, no letter before the colon and a drive that gives no current directory for a relative
// path are PathNotFound.
DosResult<std::string> MakeDirectoryPath(FileSystem& file_system, std::string_view path);

// A path of the run as typed, and its full path, made once by the path rule when the step that
// first opens the file asks for it (after the checked directory is entered: a relative name is
// taken there), then handed to every later use, so that no step makes it again.
class RunPath {
 public:
  RunPath() = default;
  RunPath(std::string typed) : typed_(std::move(typed)) {}  // NOLINT: a path is its text
  RunPath(const char* typed) : typed_(typed) {}             // NOLINT
  // A path whose full path another rule made already (the lines file's, a path of this
  // system).
  RunPath(std::string typed, std::string full) : typed_(std::move(typed)), full_(std::move(full)) {}
  const std::string& typed() const { return typed_; }
  // The full path (MakeFullPath), made the first time; raises its errors then.
  const std::string& Full(FileSystem& file_system) const {
    if (!full_) full_ = MakeFullPath(file_system, typed_);
    return *full_;
  }

 private:
  std::string typed_;
  mutable std::optional<std::string> full_;
};

// The directory to check as typed (the screen, the report's header and the messages show it)
// and its full path by the directory rule (MakeDirectoryPath), made once before it is entered.
struct RunDirectory {
  std::string typed;
  std::string full;
};

// The paths of one run: the command line's listing and report, each as typed and made full
// once, the directory to check as typed and by its full path, and the lines file of
// --lines by its own rule: a path of this system, made whole in the starting directory
// (LinesFile::Anchor) before the run enters the checked one.
struct RunPaths {
  RunPath listing;
  RunDirectory scan;
  RunPath report;
  RunPath lines;
};

}  // namespace velto
