#pragma once
// DOS paths on the POSIX tree: the one drive C: is the POSIX root, backslash and slash both
// separate components, "." and ".." are taken lexically, and each component is found
// case-insensitively.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_types.h"

namespace velto::posix {

// What the path's last component must be.
enum class PathTarget : std::uint8_t {
  ExistingFile,  // missing: FileNotFound
  NewFile,       // missing: the name as written, for a create
  Directory,     // missing: PathNotFound
};

// The absolute POSIX path that a DOS path names, each component in the file system's own case;
// PathNotFound for a missing directory, for another drive than C: and for an empty path.
// A device failure while looking goes to `sink`.
DosResult<std::string> ResolveDosPath(std::string_view dos_path, PathTarget target,
                                      const CriticalErrorSink& sink);

// The entry of directory `directory` (an absolute POSIX path) whose name equals `name`
// ignoring ASCII case: the first such name in byte order, or empty when there is none.
std::string FindNameIgnoringCase(const std::string& directory, std::string_view name,
                                 const CriticalErrorSink& sink);

// The working directory as an absolute POSIX path, of any length; empty when it cannot be
// known (it was removed, say), errno then set.
std::string WorkingDirectory();

}  // namespace velto::posix
