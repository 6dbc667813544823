// The system's archive reader in a build without libarchive (-DVELTO_ARCHIVES=OFF).

#include "platform/posix/archive_reader_posix.h"

namespace velto {

std::unique_ptr<ArchiveReader> MakeArchiveReader(const posix::RunPlace&) {
  return std::make_unique<NoArchiveReader>();
}

ArchiveDescription DescribeArchiveBytes(std::string_view) {
  return {};
}

}  // namespace velto
