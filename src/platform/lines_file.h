#pragma once
// The file that takes the listing lines of --lines: named by a path of this system (not a DOS
// path), or "-" for standard output, and only ever appended to.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/non_copyable.h"

namespace velto {

// What a path names now: the file, when there is one, and the folder that holds (or would
// hold) it; each nullopt when the system cannot tell.
struct PlainPlace {
  std::optional<FileIdentity> file;
  std::optional<FileIdentity> folder;
};

class LinesFile : NonCopyable {
 public:
  virtual ~LinesFile() = default;
  // The path made whole against the current directory (before the run changes it); "-" and
  // a whole path as they are.
  virtual std::string Anchor(std::string_view path) = 0;
  // Where `path` leads now, links followed. "." is the current directory itself.
  virtual PlainPlace Locate(std::string_view path) = 0;
  // Opens `path` for appending, creating it when missing; "-" is standard output. Empty when
  // open, else why not (for standard error).
  virtual std::string Open(std::string_view path) = 0;
  // Appends all the bytes; empty, else why they could not be written.
  virtual std::string Append(std::string_view bytes) = 0;
  // Closes what Open opened (standard output stays open); empty, else why the close failed.
  virtual std::string Close() = 0;
};

// A platform without a lines file (a test's that needs none): every open is refused.
class NoLinesFile : public LinesFile {
 public:
  std::string Anchor(std::string_view path) override { return std::string(path); }
  PlainPlace Locate(std::string_view) override { return {}; }
  std::string Open(std::string_view path) override {
    return std::string(path) + ": this platform writes no lines file";
  }
  std::string Append(std::string_view) override { return "no lines file is open"; }
  std::string Close() override { return {}; }
  // The one such file, for the platforms that name none.
  static NoLinesFile& Instance() {
    static NoLinesFile none;
    return none;
  }
};

}  // namespace velto
