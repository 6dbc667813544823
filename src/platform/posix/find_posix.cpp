#include "platform/posix/find_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/call_failure.h"
#include "platform/dos_names.h"
#include "platform/file_system.h"
#include "platform/link_rule.h"
#include "platform/posix/errno_posix.h"

namespace velto::posix {
namespace {

// getdents64 buffer: 32 KiB, as ls and find use. A larger one costs a run more than it saves:
// every page of it the kernel writes is a fresh page to fault in (a board of 3,000 files
// fills 24 of them), while a million entries take a thousand calls, a few milliseconds.
constexpr std::size_t kDirectoryBuffer = 32 << 10;

// The attribute bits the d_type already shows; DT_REG, DT_LNK and DT_UNKNOWN need a status.
std::uint8_t KnownAttributes(std::string_view name, unsigned char type) {
  std::uint8_t attributes = IsHiddenName(name) ? kAttrHidden : 0;
  if (type == DT_DIR) attributes |= kAttrDirectory;
  if (type == DT_CHR || type == DT_BLK || type == DT_FIFO || type == DT_SOCK) {
    attributes |= kAttrSystem;
  }
  return attributes;
}

// Whether the directory read tells what the entry is: not for a link (its target decides)
// nor where the file system leaves the type unknown.
EntryKind KindOf(unsigned char type) {
  return type != DT_LNK && type != DT_UNKNOWN ? EntryKind::Settled : EntryKind::Undecided;
}

}  // namespace

DirectoryReader::~DirectoryReader() {
  Close();
}

void DirectoryReader::Close() {
  if (directory_fd_ >= 0) close(directory_fd_);
  directory_fd_ = -1;
}

void DirectoryReader::ReserveFor(DirectoryListing& listing) const {
  // A directory's size is about the bytes of its records (at least 16 an entry, a name's bytes
  // among them): room taken at once spares the copies of growing, and the pages they touch.
  // Room never written costs no memory; a directory that once held far more reserves no more.
  constexpr off_t kMostReserved = off_t{16} << 20;
  struct stat status;
  if (fstat(directory_fd_, &status) != 0 || status.st_size <= 0) return;
  const auto size = static_cast<std::size_t>(std::min(status.st_size, kMostReserved));
  listing.Reserve(size, size / 16);
}

DosStatus DirectoryReader::Read(int directory_fd, DirectoryListing& listing) {
  Close();
  directory_fd_ = directory_fd;
  running_user_ = geteuid();
  // The zone may have changed since the last read: a table of its own for each read, but for
  // the places of a board run, which share theirs for the run.
  times_ = LocalTimeCache{zone_};
  listing.Release();
  ReserveFor(listing);
  // Left unfilled: the kernel writes only as much of it as a small directory needs, so a run
  // on a board of a few thousand files neither clears nor faults in the whole buffer.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kDirectoryBuffer);
  for (;;) {
    const ssize_t got = getdents64(directory_fd_, buffer.get(), kDirectoryBuffer);
    if (got == 0) return {};
    if (got < 0) {
      if (errno == EINTR) continue;
      // A directory removed since it was opened reads as gone: never as an empty one.
      listing.Release();
      return {DispatchForDirectory(ClassifyErrno(errno, ErrnoContext::Find, DeviceKind::Disk))};
    }
    for (ssize_t at = 0; at < got;) {
      const auto* record = reinterpret_cast<const dirent64*>(buffer.get() + at);
      const std::string_view name = record->d_name;
      if (name != "." && name != "..") {
        listing.Add(name, KnownAttributes(name, record->d_type), KindOf(record->d_type));
      }
      at += record->d_reclen;
    }
  }
}

int DirectoryReader::StatusOf(const char* name, struct statx& status, bool& unfollowed) const {
  // Only the fields the entry needs: the file system may skip the rest.
  const unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO;
  unfollowed = false;
  // Whatever the directory read said, the entry is looked at itself first: a stranger may have
  // put a link in the place of a file since the read. A regular file costs this one call;
  // only a link whose owner FollowsLinkOf allows is followed, with a second.
  if (statx(directory_fd_, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask | STATX_UID,
            &status) != 0) {
    return errno;
  }
  if (!S_ISLNK(status.stx_mode)) return 0;
  if (!FollowsLinkOf(status.stx_uid, running_user_)) {
    unfollowed = true;
    return 0;
  }
  if (statx(directory_fd_, name, AT_STATX_SYNC_AS_STAT, mask, &status) == 0) return 0;
  return errno;
}

DosError DirectoryReader::Unreadable(int error_number) {
  const ErrnoVerdict verdict = ClassifyErrno(error_number, ErrnoContext::Find, DeviceKind::Disk);
  const DosError refusal = Dispatch(verdict);
  if (verdict.action == ErrnoAction::Critical) return refusal;  // the device failure answered
  // The directory itself removed since it was read: the walk cannot go on.
  struct stat directory;
  if (error_number == ENOENT && fstat(directory_fd_, &directory) == 0 && directory.st_nlink == 0) {
    return DosError::PathNotFound;
  }
  // Gone since it was read, or a link leading nowhere (the link itself a system entry): no
  // ordinary file.
  return refusal == DosError::PathNotFound ? DosError::FileNotFound : refusal;
}

DosResult<EntryStatus> DirectoryReader::Status(const DirectoryListing& listing, std::size_t index) {
  if (directory_fd_ < 0) return {{}, DosError::PathNotFound};
  struct statx status;
  bool unfollowed = false;
  const std::string_view name = listing.Name(index);
  if (const int error = StatusOf(name.data(), status, unfollowed); error != 0) {
    return {{}, Unreadable(error)};
  }
  EntryStatus entry;
  entry.attributes = IsHiddenName(name) ? kAttrHidden : 0;
  if (unfollowed) {
    // A stranger's link is an ordinary entry of its own, whatever it leads to.
    entry.unfollowed_link_owner = status.stx_uid;
  } else if (S_ISDIR(status.stx_mode)) {
    entry.attributes |= kAttrDirectory;
  } else if (!S_ISREG(status.stx_mode)) {
    entry.attributes |= kAttrSystem;
  }
  if ((status.stx_mode & S_IWUSR) == 0) entry.attributes |= kAttrReadOnly;
  entry.stamp = times_.Convert(status.stx_mtime.tv_sec);
  entry.modified_seconds = status.stx_mtime.tv_sec;
  entry.size = status.stx_size;
  entry.identified = true;
  entry.device = makedev(status.stx_dev_major, status.stx_dev_minor);
  entry.inode = status.stx_ino;
  return {entry};
}

}  // namespace velto::posix
