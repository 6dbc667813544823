#pragma once
// The file that takes the listing lines of --lines: named by a path of this system (not a DOS
// path), or "-" for standard output, and only ever appended to. It is opened, locked, written
// and closed through the file system seam (FileSystem::OpenLines) by the report's own
// append-only file; this seam tells where a path of this system leads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure_text.h"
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
  // Where `path` leads now, links followed. "." is the current directory itself. Only a path
  // that leads to nothing (a missing file or folder) is no file (nullopt); a look the system
  // refuses comes back as that refusal and a device failure under it as DeviceFailure, as from
  // every call of the file system.
  virtual DosResult<PlainPlace> Locate(std::string_view path) = 0;
};

// A platform without a lines file (a test's that needs none).
class NoLinesFile : public LinesFile {
 public:
  std::string Anchor(std::string_view path) override { return std::string(path); }
  DosResult<PlainPlace> Locate(std::string_view) override { return {}; }
  // The one such file, for the platforms that name none.
  static NoLinesFile& Instance() {
    static NoLinesFile none;
    return none;
  }
};

// What standard error says of a lines file refused for a rule of its own.
inline std::string LinesFileRefusal(std::string_view path, std::string_view why) {
  return RefusedText(path, why, "the lines file");
}

// Where the folder a lines file lies in, or would be made in, is from the current directory's
// view (the checked directory during a run).
enum class LinesNesting : std::uint8_t { Elsewhere, Current, Inside };

// The refusal of a lines file that lies, or would be made, in the checked directory or in a
// folder inside it.
inline std::string LinesFileInCheckedDirectory(std::string_view path, LinesNesting nesting) {
  return LinesFileRefusal(path, nesting == LinesNesting::Inside
                                    ? "it lies inside the checked directory"
                                    : "it lies in the checked directory, whose next walk would "
                                      "meet it");
}

// The refusal of a regular lines file with more than one name: another name may be an upload.
inline std::string LinesFileWithHardLinks(std::string_view path, std::uint64_t links) {
  return LinesFileRefusal(path, "it has " + std::to_string(links) + " hard links");
}

}  // namespace velto
