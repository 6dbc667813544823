#pragma once
// Who holds the lock that the report's flock was refused, for the line on standard error.

#include <string>

namespace velto::posix {

// What standard error says of a lock on the open file `fd` held by another: "PATH: locked by
// another process (process 1234)", the process as Linux's /proc/locks tells it, left out when
// it cannot be told; "the file" for an empty path.
std::string LockHolderReason(int fd, const std::string& path);

}  // namespace velto::posix
