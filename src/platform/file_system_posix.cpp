#include "platform/file_system_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/path_posix.h"

namespace velto {

using posix::PathTarget;
using posix::ResolveDosPath;
using posix::WorkingDirectory;

namespace {

// Every file the program opens stays out of child processes and never becomes the
// controlling terminal.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

int AccessFlags(OpenAccess access) {
  switch (access) {
    case OpenAccess::Write:
      return O_WRONLY;
    case OpenAccess::ReadWrite:
      return O_RDWR;
    case OpenAccess::Read:
      break;
  }
  return O_RDONLY;
}

// A disk is never opened as a file, nor a directory or a socket.
bool Refused(mode_t mode) {
  return S_ISDIR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

}  // namespace

DeviceKind PosixFileSystem::KindOf(FileHandle handle) {
  struct stat status;
  if (fstat(handle, &status) == 0 && (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    return DeviceKind::Character;
  }
  return DeviceKind::Disk;
}

DosError PosixFileSystem::Refusal(int error_number, ErrnoContext context, DeviceKind device) const {
  const ErrnoVerdict verdict = ClassifyErrno(error_number, context, device);
  if (verdict.action == ErrnoAction::Critical) RaiseCritical(verdict.fault);
  return verdict.error;
}

DosResult<FileHandle> PosixFileSystem::OpenResolved(const std::string& path, int flags,
                                                    ErrnoContext context) {
  // Looked at before the open: opening a socket fails, opening a disk may wake it.
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && Refused(status.st_mode)) {
    return {-1, DosError::AccessDenied};
  }
  int fd;
  do {
    fd = open(path.c_str(), flags | kOpenFlags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, Refusal(errno, context, DeviceKind::Disk)};
  if (fstat(fd, &status) != 0 || Refused(status.st_mode)) {
    close(fd);
    return {-1, DosError::AccessDenied};
  }
  return {fd, DosError::None};
}

DosResult<FileHandle> PosixFileSystem::Open(std::string_view path, OpenAccess access) {
  const DosResult<std::string> resolved = ResolveDosPath(path, PathTarget::ExistingFile, *this);
  if (!resolved.ok()) return {-1, resolved.error};
  const ErrnoContext context =
      access == OpenAccess::Read ? ErrnoContext::Open : ErrnoContext::OpenForWrite;
  return OpenResolved(resolved.value, AccessFlags(access), context);
}

DosResult<FileHandle> PosixFileSystem::Create(std::string_view path) {
  const DosResult<std::string> resolved = ResolveDosPath(path, PathTarget::NewFile, *this);
  if (!resolved.ok()) return {-1, resolved.error};
  // No O_TRUNC: an existing file keeps its contents.
  return OpenResolved(resolved.value, O_RDWR | O_CREAT, ErrnoContext::Create);
}

DosResult<std::size_t> PosixFileSystem::Read(FileHandle handle, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = read(handle, buffer.data(), buffer.size());
    if (got >= 0) return {static_cast<std::size_t>(got), DosError::None};
    if (errno != EINTR) return {0, Refusal(errno, ErrnoContext::Read, KindOf(handle))};
  }
}

DosResult<std::size_t> PosixFileSystem::Write(FileHandle handle, std::span<const char> bytes) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const ssize_t put = write(handle, bytes.data() + taken, bytes.size() - taken);
    if (put > 0) {
      taken += static_cast<std::size_t>(put);
      continue;
    }
    if (put == 0) break;  // nothing more taken: the disk is full
    if (errno == EINTR) continue;
    const ErrnoVerdict verdict = ClassifyErrno(errno, ErrnoContext::Write, KindOf(handle));
    if (verdict.action == ErrnoAction::ShortWrite) break;
    if (verdict.action == ErrnoAction::Critical) RaiseCritical(verdict.fault);
    return {taken, verdict.error};
  }
  return {taken, DosError::None};
}

DosResult<std::uint64_t> PosixFileSystem::Seek(FileHandle handle, std::int64_t offset,
                                               SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Start     ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t position = lseek(handle, static_cast<off_t>(offset), whence);
  if (position < 0) return {0, Refusal(errno, ErrnoContext::Seek, KindOf(handle))};
  return {static_cast<std::uint64_t>(position), DosError::None};
}

DosStatus PosixFileSystem::Close(FileHandle handle) {
  const DeviceKind device = KindOf(handle);
  // The descriptor is released even when close reports a failure (EINTR included), so the
  // file is given up before any device failure is raised.
  if (close(handle) == 0 || errno == EINTR) return {};
  return {Refusal(errno, ErrnoContext::Close, device)};
}

void PosixFileSystem::Release(FileHandle handle) noexcept {
  close(handle);  // released even when close reports a failure, EINTR included
}

DosStatus PosixFileSystem::Commit(FileHandle handle) {
  if (fsync(handle) == 0) return {};
  const ErrnoVerdict verdict = ClassifyErrno(errno, ErrnoContext::Commit, KindOf(handle));
  if (verdict.action == ErrnoAction::Ignore) return {};
  if (verdict.action == ErrnoAction::Critical) RaiseCritical(verdict.fault);
  return {verdict.error};
}

DosStatus PosixFileSystem::Lock(FileHandle handle) {
  if (flock(handle, LOCK_EX | LOCK_NB) == 0) return {};
  return {Refusal(errno, ErrnoContext::Lock, KindOf(handle))};
}

DeviceInfo PosixFileSystem::GetDeviceInformation(FileHandle handle) {
  return {KindOf(handle) == DeviceKind::Character};
}

DosStatus PosixFileSystem::FindFirst(std::string_view pattern, std::uint16_t attribute,
                                     const DetailsNotNeeded& skip_details, FindData& entry) {
  const SearchPatternParts parts = ParseSearchPattern(pattern);
  if (parts.error != DosError::None) return {parts.error};
  std::string directory = ".";
  const DosPathParts& named = parts.directory;
  if (named.from_root || named.climbs > 0 || !named.names.empty()) {
    const DosResult<std::string> resolved = ResolveDosPath(named, PathTarget::Directory, *this);
    if (!resolved.ok()) return {resolved.error};
    directory = resolved.value;
  }
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
  if (fd < 0) {
    const DosError error = Refusal(errno, ErrnoContext::Find, DeviceKind::Disk);
    return {error == DosError::FileNotFound ? DosError::PathNotFound : error};
  }
  return walk_.Start(fd, parts.name, attribute, skip_details, entry);
}

DosStatus PosixFileSystem::FindNext(FindData& entry) {
  return walk_.Next(entry);
}

DosResult<std::string> PosixFileSystem::GetCurrentDirectory(std::uint8_t drive) {
  if (drive != 0 && drive != kDriveC + 1) return {{}, DosError::InvalidDrive};
  std::string path = WorkingDirectory();
  if (path.empty()) {
    // The working directory was removed, say.
    const DosError error = Refusal(errno, ErrnoContext::Path, DeviceKind::Disk);
    return {{}, error == DosError::FileNotFound ? DosError::PathNotFound : error};
  }
  path.erase(0, 1);  // the leading "/"
  std::replace(path.begin(), path.end(), '/', '\\');
  return {std::move(path), DosError::None};
}

DosStatus PosixFileSystem::SetCurrentDirectory(std::string_view path) {
  const DosResult<std::string> resolved = ResolveDosPath(path, PathTarget::Directory, *this);
  if (!resolved.ok()) return {resolved.error};
  if (chdir(resolved.value.c_str()) == 0) return {};
  const DosError error = Refusal(errno, ErrnoContext::Path, DeviceKind::Disk);
  return {error == DosError::FileNotFound ? DosError::PathNotFound : error};
}

}  // namespace velto
