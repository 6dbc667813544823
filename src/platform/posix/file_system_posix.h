#pragma once
// The DOS file services on a POSIX system: one drive, C:, whose root is "/"; handles are the
// process's file descriptors.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/errno_posix.h"
#include "platform/posix/find_posix.h"
#include "platform/posix/guarded_open_posix.h"

namespace velto {

class PosixFileSystem : public FileSystem {
 public:
  // Drive C: as a DOS drive number (0 is A).
  static constexpr std::uint8_t kDriveC = 2;

  PosixFileSystem() : walk_(*this) {}

  DosResult<FileHandle> OpenListing(std::string_view path) override;
  // A report path that names a descriptor given to the process goes to OpenGivenDescriptor.
  DosResult<FileHandle> OpenReport(std::string_view path, ReportOpen how) override;
  DosResult<std::size_t> Read(FileHandle handle, std::span<char> buffer) override;
  // Takes everything it can; a full disk (or a file at its size limit) ends the count early
  // without an error.
  DosResult<std::size_t> Write(FileHandle handle, std::span<const char> bytes) override;
  DosResult<std::uint64_t> Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) override;
  DosStatus Close(FileHandle handle) override;
  void Release(FileHandle handle) noexcept override;
  // fsync; a device that cannot sync (a terminal, a pipe) succeeds.
  DosStatus Commit(FileHandle handle) override;
  // flock, exclusive and not waiting: LockViolation while another open file holds it.
  DosStatus Lock(FileHandle handle) override;
  // ftruncate.
  DosStatus Truncate(FileHandle handle, std::uint64_t size) override;
  // Where: the name /proc gives the open descriptor.
  DosResult<FileIdentity> Identify(FileHandle handle) override;
  DosResult<FileIdentity> IdentifyPath(std::string_view path) override;

  DosStatus FirstFile(const DetailsNotNeeded& skip_details, FindData& entry) override;
  DosStatus NextFile(FindData& entry) override;

  std::uint8_t GetCurrentDrive() override { return kDriveC; }
  // There is only drive C:, so every number keeps it current.
  void SelectDisk(std::uint8_t) override {}
  DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) override;
  DosStatus SetCurrentDirectory(std::string_view path) override;

 private:
  // Opens the DOS path with `flags` by the rules of an upload directory for the listing or the
  // report (OpenGuarded), refusing directories, block devices and sockets; a listing that is a
  // fifo waits for its writer.
  DosResult<FileHandle> OpenGuardedPath(std::string_view path, int flags, posix::OpenedAs opened_as,
                                        ErrnoContext context);
  // The report written to descriptor `given` (/dev/stdout, /dev/stderr, /dev/fd/N): a pipe, a
  // socket or a character device through a copy of it, as a device; a regular file opened
  // anew for reading and writing, as a report file, with the lock taken on the descriptor
  // given. Refused, with the reason, when the descriptor is not one given to the process.
  DosResult<FileHandle> OpenGivenDescriptor(std::string_view path, int given);
  // Notes whether the handle, of this file mode, is a fifo or a character device: a read or
  // write of it may wait on outside input and is watched by the wait check.
  void NoteOpened(FileHandle handle, unsigned mode);
  bool MayWait(FileHandle handle) const;
  void Forget(FileHandle handle) noexcept;
  // The copy of a given descriptor that the handle keeps (given_), or -1.
  int GivenOf(FileHandle handle) const;
  // Gives up that copy: the caller's later writes on the descriptor follow the block.
  void ReleaseGiven(FileHandle handle) noexcept;
  // The DOS answer to the errno of a failed call; raises a device failure instead.
  DosError Refusal(int error_number, ErrnoContext context, DeviceKind device) const;
  // The name /proc gives the open descriptor, or empty.
  static std::string NameOfOpenFile(FileHandle handle);
  // Disk for files, Character for terminals, fifos and other character devices.
  static DeviceKind KindOf(FileHandle handle);

  posix::DirectoryWalk walk_;
  std::vector<bool> waits_;  // by handle: MayWait
  // By handle: for a report file opened through a descriptor given, a copy of that descriptor,
  // which holds the lock and is moved to the file's end at the close; -1 for other handles.
  std::vector<int> given_;
};

}  // namespace velto
