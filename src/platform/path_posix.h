#pragma once
// DOS paths on the POSIX tree: the one drive C: is the POSIX root; the path's grammar is
// dos_path.h's, and each component is found case-insensitively.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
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
// The same for a path already taken apart.
DosResult<std::string> ResolveDosPath(const DosPathParts& parts, PathTarget target,
                                      const CriticalErrorSink& sink);

// The entry of directory `directory` (an absolute POSIX path) that a lookup of `name` takes
// when the exact name is not there: ChooseSpelling among the names equal to it ignoring ASCII
// case, or empty when there is none.
std::string FindNameIgnoringCase(const std::string& directory, std::string_view name,
                                 const CriticalErrorSink& sink);

// The working directory as an absolute POSIX path, of any length; empty when it cannot be
// known (it was removed, say), errno then set.
std::string WorkingDirectory();

}  // namespace velto::posix
