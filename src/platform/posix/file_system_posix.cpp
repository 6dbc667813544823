#include "platform/posix/file_system_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/call_failure.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "platform/posix/errno_posix.h"
#include "platform/posix/find_posix.h"
#include "platform/posix/guarded_open_posix.h"
#include "platform/posix/identity_posix.h"
#include "platform/posix/lines_file_posix.h"
#include "platform/posix/lock_holder_posix.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/place_posix.h"
#include "platform/posix/wait_posix.h"

namespace velto {

using posix::AwaitReady;
using posix::IdentityOf;
using posix::LockHolderReason;
using posix::PathTarget;
using posix::PauseWhileWaiting;
using posix::ResolveFullPath;

namespace {

// Every file the program opens stays out of child processes and never becomes the
// controlling terminal.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

// The path a message names for a descriptor form: /dev/fd/3 for C:\dev\fd\3.
std::string PosixSpelling(std::string_view dos_path) {
  std::string path(dos_path.substr(2));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

namespace {

// The DOS answer to the errno of a failed call: a refusal or a device failure.
DosError Refusal(int error_number, ErrnoContext context, DeviceKind device) {
  return RefusalOfErrno(error_number, context, device);
}

// The name /proc gives the open descriptor, or empty.
std::string NameOfOpenFile(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string name(4096, '\0');
  const ssize_t length = readlink(link.c_str(), name.data(), name.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= name.size()) return {};
  name.resize(static_cast<std::size_t>(length));
  return name;
}

// An open descriptor. A disk file is read and written at the offsets asked (pread, pwrite); a
// fifo or character device in order, each call watched by the wait check, since it may wait on
// outside input. A report opened through a descriptor given to the process keeps a copy of
// that descriptor (`given`), which holds the lock and is moved to the file's end at the close.
class PosixFile final : public File {
 public:
  // Where its data are (FileIdentity::where) is told unless `where` says it is never asked:
  // the name /proc gives costs a call of its own at every Identify.
  enum class Where : std::uint8_t { Told, NotAsked };
  PosixFile(int fd, bool device, const WaitCheckHolder& waits, Where where = Where::Told)
      : fd_(fd), device_(device), where_(where), waits_(waits) {}
  ~PosixFile() override {
    if (fd_ >= 0) Release();
  }
  // Takes over the copy of the descriptor given.
  void KeepGiven(int copy) { given_ = copy; }

  DosResult<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) override {
    for (;;) {
      if (device_ && !AwaitReady(fd_, POLLIN, waits_)) return {0, DosError::WaitEnded};
      const ssize_t got = device_ ? read(fd_, buffer.data(), buffer.size())
                                  : pread(fd_, buffer.data(), buffer.size(), Offset(offset));
      if (got >= 0) return {static_cast<std::size_t>(got), DosError::None};
      if (errno != EINTR) return {0, Refusal(errno, ErrnoContext::Read, Kind())};
      if (!waits_.WhileWaiting()) return {0, DosError::WaitEnded};
    }
  }

  // Takes everything it can; a full disk (or a file at its size limit) ends the count early
  // without an error.
  DosResult<std::size_t> WriteAt(std::uint64_t offset, std::span<const char> bytes) override {
    return WriteAll(bytes, [&](std::span<const char> rest) -> WriteStep {
      if (device_ && !AwaitReady(fd_, POLLOUT, waits_)) return WaitEnded();
      const std::uint64_t at = offset + (bytes.size() - rest.size());
      const ssize_t put = device_ ? write(fd_, rest.data(), rest.size())
                                  : pwrite(fd_, rest.data(), rest.size(), Offset(at));
      if (put >= 0) return WriteStep::Took(static_cast<std::size_t>(put));
      if (errno == EINTR) return waits_.WhileWaiting() ? WriteStep::Again() : WaitEnded();
      return WriteStep::Failed(ClassifyErrno(errno, ErrnoContext::Write, Kind()));
    });
  }

  DosResult<std::uint64_t> Size() override {
    struct stat status;
    if (fstat(fd_, &status) != 0) return {0, Refusal(errno, ErrnoContext::Size, Kind())};
    return {device_ ? 0 : static_cast<std::uint64_t>(status.st_size), DosError::None};
  }

  // fsync; a device that cannot sync (a terminal, a pipe) succeeds.
  DosStatus Sync() override {
    if (fsync(fd_) == 0) return {};
    const ErrnoVerdict verdict = ClassifyErrno(errno, ErrnoContext::Sync, Kind());
    if (verdict.action == ErrnoAction::Ignore) return {};
    return {Dispatch(verdict)};
  }

  // flock, exclusive and not waiting: LockViolation while another open file holds it.
  DosStatus Lock() override {
    // A report given as a descriptor is locked on that descriptor: a script that holds the lock
    // on it (flock 3) still lets the run write.
    const int locked = given_ >= 0 ? given_ : fd_;
    if (flock(locked, LOCK_EX | LOCK_NB) == 0) return {};
    const DosError error = Refusal(errno, ErrnoContext::Lock, Kind());
    if (error != DosError::LockViolation) return {error};
    return {error, LockHolderReason(locked, NameOfOpenFile(fd_))};
  }

  // ftruncate.
  DosStatus Truncate(std::uint64_t size) override {
    if (ftruncate(fd_, Offset(size)) == 0) return {};
    return {Refusal(errno, ErrnoContext::Write, Kind())};
  }

  // Where: the name /proc gives the open descriptor.
  DosResult<FileIdentity> Identify() override {
    struct stat status;
    if (fstat(fd_, &status) != 0) return {{}, Refusal(errno, ErrnoContext::Path, DeviceKind::Disk)};
    FileIdentity identity = IdentityOf(status);
    identity.terminal = S_ISCHR(status.st_mode) && isatty(fd_) == 1;
    if (where_ == Where::Told) identity.where = NameOfOpenFile(fd_);
    identity.size = static_cast<std::uint64_t>(status.st_size);
    identity.modified =
        std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
    return {std::move(identity), DosError::None};
  }

  DosStatus Close() override {
    const int fd = std::exchange(fd_, -1);
    ReleaseGiven();
    // The descriptor is released even when close reports a failure (EINTR included).
    if (close(fd) == 0 || errno == EINTR) return {};
    return {Refusal(errno, ErrnoContext::Close, Kind())};
  }

 private:
  void Release() noexcept {
    ReleaseGiven();
    close(std::exchange(fd_, -1));  // released even when close reports a failure
  }

  // Gives up the copy of a given descriptor: the caller's later writes on the descriptor
  // follow the block.
  void ReleaseGiven() noexcept {
    const int copy = std::exchange(given_, -1);
    if (copy < 0) return;
    // Shared with the caller's descriptor: its next write comes after the block.
    const int status = fcntl(copy, F_GETFL);
    if (status >= 0 && (status & O_APPEND) == 0) lseek(copy, 0, SEEK_END);
    close(copy);
  }

  DeviceKind Kind() const { return device_ ? DeviceKind::Character : DeviceKind::Disk; }
  // A write given up because the wait check ended the wait.
  static WriteStep WaitEnded() {
    return WriteStep::Failed({ErrnoAction::Refuse, DosError::WaitEnded, {}});
  }
  static off_t Offset(std::uint64_t offset) { return static_cast<off_t>(offset); }

  int fd_;
  const bool device_;  // a fifo or character device: MayWait
  const Where where_;
  const WaitCheckHolder& waits_;
  int given_ = -1;
};

// The file services of one run: the listing, the report, the walk and the current directory.
class PosixFileSystem final : public FileSystem {
 public:
  // In `place`, or in a place of its own when none is given; stamps by `zone`'s table.
  PosixFileSystem(posix::RunPlace* place, std::shared_ptr<posix::ZoneTable> zone)
      : place_(place != nullptr ? *place : own_place_), reader_(std::move(zone)) {}

  DosResult<OpenFile> OpenListing(std::string_view path) override {
    return OpenGuardedPath(path, O_RDONLY, posix::OpenedAs::Listing, ErrnoContext::Open);
  }

  // A report path that names a descriptor given to the process goes to OpenGivenDescriptor.
  DosResult<OpenFile> OpenReport(std::string_view path, ReportOpen how) override {
    if (const std::optional<int> given = NamedDescriptor(path)) {
      return OpenGivenDescriptor(PosixSpelling(path), *given, false, false);
    }
    switch (how) {
      case ReportOpen::Create:
        // No O_TRUNC: an existing file keeps its contents.
        return OpenGuardedPath(path, O_RDWR | O_CREAT, posix::OpenedAs::Report,
                               ErrnoContext::Create);
      case ReportOpen::WriteOnly:
        return OpenGuardedPath(path, O_WRONLY, posix::OpenedAs::Report, ErrnoContext::OpenForWrite);
      case ReportOpen::Existing:
        break;
    }
    return OpenGuardedPath(path, O_RDWR, posix::OpenedAs::Report, ErrnoContext::OpenForWrite);
  }

  // "-" is the standard output kept for the lines; a descriptor's name goes to
  // OpenGivenDescriptor as a report's does.
  DosResult<OpenFile> OpenLines(std::string_view path, ReportOpen how) override {
    if (path == "-") {
      return OpenGivenDescriptor("standard output", KeptStandardOutput(), true, true);
    }
    if (const std::optional<int> given = DescriptorOfLines(path)) {
      return OpenGivenDescriptor(std::string(path), *given, false, true);
    }
    const Opener plain = posix::OpenGuardedPlain;
    switch (how) {
      case ReportOpen::Create:
        return OpenGuardedPath(path, O_RDWR | O_CREAT, posix::OpenedAs::Lines, ErrnoContext::Create,
                               plain);
      case ReportOpen::WriteOnly:
        return OpenGuardedPath(path, O_WRONLY, posix::OpenedAs::Lines, ErrnoContext::OpenForWrite,
                               plain);
      case ReportOpen::Existing:
        break;
    }
    return OpenGuardedPath(path, O_RDWR, posix::OpenedAs::Lines, ErrnoContext::OpenForWrite, plain);
  }

  // The name as it stands, in the run's directory: a regular file opened at once, judged by
  // its own descriptor; a link walked by the entry's rules (OpenedAs::Entry).
  DosResult<OpenFile> OpenEntry(std::string_view name) override {
    if (name.empty() || name.find('/') != std::string_view::npos) {
      return {{}, DosError::FileNotFound};
    }
    const std::string entry(name);
    struct stat status;
    if (fstatat(place_.Directory(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return {{}, Refusal(errno, ErrnoContext::Open, DeviceKind::Disk)};
    }
    if (S_ISLNK(status.st_mode)) {
      return OpenGuardedPath(name, O_RDONLY, posix::OpenedAs::Entry, ErrnoContext::Open,
                             posix::OpenGuardedPlain, PosixFile::Where::NotAsked);
    }
    // Never a fifo or a device, which an open could wait on or wake: looked at before the open,
    // and what was opened judged again.
    const std::string refused = FailureText(name, "not a regular file");
    if (!S_ISREG(status.st_mode)) return {{}, DosError::AccessDenied, refused};
    const int fd =
        openat(place_.Directory(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | kOpenFlags);
    if (fd < 0) {
      // A link put in its place since the look is refused.
      if (errno == ELOOP) return {{}, DosError::AccessDenied, refused};
      return {{}, Refusal(errno, ErrnoContext::Open, DeviceKind::Disk)};
    }
    OpenFile file(std::make_unique<PosixFile>(fd, false, *this, PosixFile::Where::NotAsked));
    if (fstat(fd, &status) != 0) return {{}, Refusal(errno, ErrnoContext::Open, DeviceKind::Disk)};
    if (!S_ISREG(status.st_mode)) return {{}, DosError::AccessDenied, refused};
    return {std::move(file)};
  }

  DosResult<FileIdentity> IdentifyPath(std::string_view path) override {
    const DosResult<std::string> resolved = ResolveFullPath(path, PathTarget::ExistingFile);
    if (!resolved.ok()) return {{}, resolved.error};
    struct stat status;
    if (stat(resolved.value.c_str(), &status) != 0) {
      return {{}, Refusal(errno, ErrnoContext::Path, DeviceKind::Disk)};
    }
    return {IdentityOf(status), DosError::None};
  }

  DosStatus ListDirectory(DirectoryListing& listing) override {
    const int fd = openat(place_.Directory(), ".", O_RDONLY | O_DIRECTORY | kOpenFlags);
    if (fd < 0) {
      return {DispatchForDirectory(ClassifyErrno(errno, ErrnoContext::Find, DeviceKind::Disk))};
    }
    return reader_.Read(fd, listing);
  }

  DosResult<EntryStatus> StatusOfEntry(const DirectoryListing& listing,
                                       std::size_t index) override {
    return reader_.Status(listing, index);
  }

  std::uint8_t GetCurrentDrive() override { return kDriveC; }
  DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) override {
    if (drive != 0 && drive != kDriveC + 1) return {{}, DosError::InvalidDrive};
    std::string path = place_.Path();
    if (path.empty()) {
      // The run's directory was removed, say.
      return {{}, DispatchForDirectory(ClassifyErrno(errno, ErrnoContext::Path, DeviceKind::Disk))};
    }
    path.erase(0, 1);  // the leading "/"
    std::replace(path.begin(), path.end(), '/', '\\');
    return {std::move(path), DosError::None};
  }

  // ASCII letters alone, as DOS: a POSIX file system keeps every other byte as it is.
  CaseRule NameCase() const override { return {}; }

  // There is only drive C:, which a path that names another drive cannot enter. The process's
  // working directory stays as it is: the run's own place changes.
  DosStatus EnterDirectory(std::string_view path) override {
    // Walked as the listing and the report are: a stranger's link on the way is not followed.
    posix::GuardedOpen opened = posix::OpenGuardedDirectory(path, *this, place_);
    DosError error = opened.error;
    if (opened.fd >= 0) {
      // Entered only where names may be looked up, as a change of the working directory asks.
      struct stat status;
      if (fstatat(opened.fd, ".", &status, 0) == 0) {
        place_.Enter(opened.fd, opened.path.empty() ? std::string("/") : opened.path);
        return {};
      }
      error = Refusal(errno, ErrnoContext::Path, DeviceKind::Disk);
      close(opened.fd);
    }
    // No descriptor left for the walk (a low ulimit -n): told apart from a refusal, the
    // directory named as this system spells it.
    if (error == DosError::TooManyOpenFiles) {
      const std::string shown = HasDriveColon(path) ? PosixSpelling(path) : std::string(path);
      return {DosError::TooManyOpenFiles, FailureText(shown, "too many open files to reach it")};
    }
    return {AsDirectoryError(error), std::move(opened.reason)};
  }

 private:
  // Opens the DOS path with `flags` by the rules of an upload directory for the listing or the
  // report (OpenGuarded), refusing directories, block devices and sockets; a listing that is a
  // fifo waits for its writer.
  // The guarded open of a DOS path (OpenGuarded) or of a path of this system
  // (OpenGuardedPlain).
  using Opener = posix::GuardedOpen (*)(std::string_view, int, posix::OpenedAs, ErrnoContext,
                                        const WaitCheckHolder&, const posix::RunPlace&);

  DosResult<OpenFile> OpenGuardedPath(std::string_view path, int flags, posix::OpenedAs opened_as,
                                      ErrnoContext context, Opener opener = posix::OpenGuarded,
                                      PosixFile::Where where = PosixFile::Where::Told) {
    // Opened without waiting, so that a fifo without its other end cannot hold the run where no
    // signal ends it; the wait for that end follows.
    posix::GuardedOpen opened = opener(path, flags, opened_as, context, *this, place_);
    if (opened.fd < 0) return {{}, opened.error, std::move(opened.reason)};
    const int fd = opened.fd;
    struct stat status;
    if (fstat(fd, &status) != 0) {
      close(fd);
      return {{}, Refusal(errno, context, DeviceKind::Disk)};
    }
    OpenFile file(std::make_unique<PosixFile>(fd, posix::IsDevice(status.st_mode), *this, where));
    // A fifo opened for reading waits for a writer, as a plain open does; a stop meanwhile
    // gives the file up on its way.
    if (S_ISFIFO(status.st_mode) && opened_as == posix::OpenedAs::Listing &&
        !AwaitReady(fd, POLLIN, *this)) {
      return {{}, DosError::WaitEnded};
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {std::move(file)};
  }

  // The report written to descriptor `given` (/dev/stdout, /dev/stderr, /dev/fd/N): a pipe, a
  // socket or a character device through a copy of it, as a device; a regular file opened
  // anew for reading and writing, as a report file, with the lock taken on the descriptor
  // given. Refused, with the reason, when the descriptor is not one given to the process
  // (`kept`: the standard output the run kept for the lines, its own copy).
  // `lines`: the lines file's own rules too (RefusalOfGivenLines).
  DosResult<OpenFile> OpenGivenDescriptor(const std::string& shown, int given, bool kept,
                                          bool lines) {
    const std::string number = std::to_string(given);
    // The process's own files are opened close-on-exec; a descriptor given to it is not.
    const int descriptor_flags = fcntl(given, F_GETFD);
    struct stat status;
    if (descriptor_flags < 0 || (!kept && (descriptor_flags & FD_CLOEXEC) != 0) ||
        fstat(given, &status) != 0) {
      return {
          {}, DosError::AccessDenied, RefusedText(shown, "descriptor " + number + " is not open")};
    }
    if (!posix::IsDevice(status.st_mode) && !S_ISREG(status.st_mode)) {
      const char* kind = S_ISDIR(status.st_mode) ? "a directory" : "a block device";
      return {
          {}, DosError::AccessDenied, RefusedText(shown, "descriptor " + number + " is " + kind)};
    }
    // Reopened below for reading and writing: a descriptor the caller opened for reading only
    // must not become a way to write its file.
    if ((fcntl(given, F_GETFL) & O_ACCMODE) == O_RDONLY) {
      return {{},
              DosError::AccessDenied,
              RefusedText(shown, "descriptor " + number + " is not open for writing")};
    }
    if (lines) {
      if (DosStatus refused = RefusalOfGivenLines(given, status, shown, place_.Directory());
          !refused.ok()) {
        return {{}, refused.error, std::move(refused.reason)};
      }
    }
    const bool device = posix::IsDevice(status.st_mode);
    // A device is written through a copy of the descriptor; a regular file is opened anew, so
    // that its end can be read for a Ctrl-Z whatever the descriptor allows.
    const std::string reopen = "/proc/self/fd/" + number;
    const int fd =
        device ? fcntl(given, F_DUPFD_CLOEXEC, 3) : open(reopen.c_str(), O_RDWR | kOpenFlags);
    if (fd < 0) return {{}, Refusal(errno, ErrnoContext::OpenForWrite, DeviceKind::Disk)};
    auto file = std::make_unique<PosixFile>(fd, device, *this);
    if (!device) {
      const int copy = fcntl(given, F_DUPFD_CLOEXEC, 3);
      if (copy < 0) {
        return {{}, Refusal(errno, ErrnoContext::OpenForWrite, DeviceKind::Disk)};
      }
      file->KeepGiven(copy);
    }
    return {OpenFile(std::move(file))};
  }

  posix::RunPlace own_place_;  // when made without the platform's
  posix::RunPlace& place_;     // the run's current directory
  posix::DirectoryReader reader_;
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem(posix::RunPlace* place,
                                                std::shared_ptr<posix::ZoneTable> zone) {
  return std::make_unique<PosixFileSystem>(place, std::move(zone));
}

}  // namespace velto
