#include "platform/posix/lock_holder_posix.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/failure_text.h"

namespace velto::posix {
namespace {

// The process that holds a lock on the open file, as Linux's /proc/locks tells it ("1: FLOCK
// ADVISORY WRITE 1234 08:01:5678 0 EOF", the device in hexadecimal); 0 when not found.
long LockHolder(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return 0;
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  std::ifstream locks("/proc/locks");
  return LockHolderIn(locks, file, static_cast<long>(getpid()));
}

}  // namespace

long LockHolderIn(std::istream& locks, const std::string& file, long self) {
  constexpr std::size_t kPidAt = 4;  // "1:", the kind, ADVISORY, the access, the process
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string word;
    std::vector<std::string> words;
    while (fields >> word) words.push_back(word);
    // A waiter's line has "->" after the number.
    if (words.size() > 1 && words[1] == "->") continue;
    if (words.size() <= kPidAt + 1 || words[kPidAt + 1] != file) continue;
    const long pid = std::strtol(words[kPidAt].c_str(), nullptr, 10);
    if (pid > 0 && pid != self) return pid;
  }
  return 0;
}

std::string LockHolderReason(int fd, const std::string& path) {
  const long holder = LockHolder(fd);
  std::string reason =
      FailureText(path.empty() ? std::string("the file") : path, "locked by another process");
  if (holder > 0) reason += " (process " + std::to_string(holder) + ")";
  return reason;
}

}  // namespace velto::posix
