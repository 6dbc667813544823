#pragma once
// Which file a status describes, told one way for the file system and the lines file alike.

#include <sys/stat.h>

#include <cstdint>

#include "platform/file_system.h"
#include "platform/posix/guarded_open_posix.h"

namespace velto::posix {

// The identity of a file by its status: the device and the inode name it, the links are its
// names left; a character device, a fifo or a socket is told as a device (IsDevice).
inline FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev),
          static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_nlink),
          IsDevice(status.st_mode),
          {}};
}

}  // namespace velto::posix
