#pragma once
// DOS paths on the POSIX tree: the one drive C: is the POSIX root; a full path is taken apart
// by dos_path.h's SplitFullPath, and each component is found case-insensitively.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/dos_types.h"

namespace velto::posix {

// What the path's last component must be.
enum class PathTarget : std::uint8_t {
  ExistingFile,  // missing: FileNotFound
  NewFile,       // missing: the name as written, for a create
  Directory,     // missing: PathNotFound
};

// The absolute POSIX path that a full DOS path names (as the rules above the seam made it,
// taken apart by SplitFullPath), each component as typed when it is there, else its one
// spelling (ChooseSpelling); PathNotFound for a missing directory and for another drive than C:
// (with the reason naming the missing directory when one is); AccessDenied, with the reason,
// for a component of several spellings. A device failure while looking is answered as such
// (DeviceFailure).
DosResult<std::string> ResolveFullPath(std::string_view full_path, PathTarget target);

// The names of directory `directory_fd` that equal `name` ignoring ASCII case, `name` itself
// included when it is there; none when the directory cannot be read. The answer's error is
// only ever a device failure met while looking (DeviceFailure).
DosResult<std::vector<std::string>> NamesIgnoringCase(int directory_fd, std::string_view name);
// The same for a directory given by its absolute POSIX path.
DosResult<std::vector<std::string>> NamesIgnoringCase(const std::string& directory,
                                                      std::string_view name);

// The names of a POSIX path, split at slashes only (a POSIX name may hold a backslash); empty
// ones (a leading, doubled or trailing slash) dropped.
std::vector<std::string> SplitPosixPath(std::string_view path);

// The working directory as an absolute POSIX path, of any length; empty when it cannot be
// known (it was removed, say), errno then set.
std::string WorkingDirectory();

}  // namespace velto::posix
