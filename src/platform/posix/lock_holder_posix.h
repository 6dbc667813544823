#pragma once
// Who holds the lock that the report's flock was refused, for the line on standard error.

#include <istream>
#include <string>

namespace velto::posix {

// What standard error says of a lock on the open file `fd` held by another: "PATH: locked by
// another process (process 1234)", the process as Linux's /proc/locks tells it, left out when
// it cannot be told; "the file" for an empty path.
std::string LockHolderReason(int fd, const std::string& path);

// The process that holds a lock on `file` ("08:01:5678": the device's major and minor number in
// hexadecimal, the inode) by the lines of /proc/locks read from `locks`, other than `self`; 0
// when none does. A waiter's line ("1: -> FLOCK ...") names a process that waits for the lock,
// not one that holds it.
long LockHolderIn(std::istream& locks, const std::string& file, long self);

}  // namespace velto::posix
