#pragma once
// Opening the listing or the report, which may lie in a directory that strangers write (an
// upload directory): the path is walked component by component on directory descriptors, each
// name looked up as typed first, links followed by hand, and what is opened is judged by its
// own descriptor, so that no name can be swapped between the check and the use.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_types.h"
#include "platform/posix/errno_posix.h"
#include "platform/posix/place_posix.h"

namespace velto::posix {

// What the path is opened as: the report must also have a single hard link where strangers
// write, the lines file everywhere, and the lines file never lies in the current directory
// (the checked one) or inside it; a directory (the one to check) is entered, not opened as a
// file. An entry (a file of the checked directory the copy search reads) is opened only when
// it is a regular file, and a stranger's link on its way is refused wherever it lies.
enum class OpenedAs : std::uint8_t { Listing, Report, Lines, Directory, Entry };

// A character device, a fifo or a socket: written line by line, never sought, cut or read
// back, and a write may wait on outside input. The report and the lines file alike.
inline bool IsDevice(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

struct GuardedOpen {
  int fd = -1;  // open, with O_NONBLOCK set
  DosError error = DosError::None;
  std::string reason;  // with AccessDenied: which rule refused which name
  std::string path;    // of a directory opened: its path as the walk reached it ("" the root)
};

// Opens the file that the full DOS path names (as the rules above the seam made it, taken apart
// by SplitFullPath and nothing decided again) with open(2) `flags` (O_NOFOLLOW and O_NONBLOCK are
// added; O_CREAT creates a missing last component under the name as typed). Where the file, or
// a link on the way to it, lies in a directory written by strangers (owned by another user
// than the one running, root aside, or writable by its group or by others):
//   - a link is followed only when it belongs to the running user or to root;
//   - the file must belong to the running user or to root;
//   - a report must have a single hard link;
// else AccessDenied with the reason. Elsewhere links are followed as the system would. A failed
// open of the file itself is judged as a call of kind `context`; waits for a fifo's other end
// ask the wait check of `waits`. A path below the run's `place` is walked from its descriptor.
GuardedOpen OpenGuarded(std::string_view full_path, int flags, OpenedAs opened_as,
                        ErrnoContext context, const WaitCheckHolder& waits, const RunPlace& place);

// The same for a path of this system (the lines file's): each name as it stands, none looked up
// ignoring case.
GuardedOpen OpenGuardedPlain(std::string_view posix_path, int flags, OpenedAs opened_as,
                             ErrnoContext context, const WaitCheckHolder& waits,
                             const RunPlace& place);

// The directory that the full DOS path names, walked by the same rules (a stranger's link in a
// directory others can write is not followed), as an O_PATH descriptor to make current;
// PathNotFound when it is missing or no directory.
GuardedOpen OpenGuardedDirectory(std::string_view full_path, const WaitCheckHolder& waits,
                                 const RunPlace& place);

}  // namespace velto::posix
