#include "platform/posix/lines_file_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/guarded_open_posix.h"
#include "platform/posix/wait_posix.h"

namespace velto {
namespace {

// Standard output as it was before GiveStandardOutputToLines, or -1.
int kept_standard_output = -1;

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino),
                      static_cast<std::uint64_t>(status.st_nlink),
                      false,
                      {}};
}

// The folder a path's last component lies in: "." for a bare name, "/" for one at the root.
std::string FolderOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string Reason(const std::string& path, std::string_view what) {
  return path + ": " + std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

void GiveStandardOutputToLines() {
  if (kept_standard_output >= 0) return;
  kept_standard_output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept_standard_output >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

namespace {

// The lines file of one run: opened once, appended to, closed.
class PosixLinesFile final : public LinesFile {
 public:
  // Waits on a fifo or a pipe ask the wait check of `sink`.
  explicit PosixLinesFile(const CriticalErrorSink& sink) : sink_(sink) {}
  ~PosixLinesFile() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }

  std::string Anchor(std::string_view path) override {
    if (path == "-" || path.starts_with('/')) return std::string(path);
    char* current = getcwd(nullptr, 0);
    if (current == nullptr) return std::string(path);
    std::string whole(current);
    std::free(current);
    if (!whole.ends_with('/')) whole += '/';
    return whole + std::string(path);
  }

  PlainPlace Locate(std::string_view path) override {
    const std::string whole(path);
    return {IdentityOf(whole), IdentityOf(FolderOf(path))};
  }

  std::string Open(std::string_view path) override {
    path_ = path;
    if (path == "-") {
      fd_ = kept_standard_output >= 0 ? kept_standard_output : STDOUT_FILENO;
      owned_ = false;
    } else {
      // Opened by the report's rules: in a directory others can write, a stranger's link, file,
      // fifo or device is refused, and a fifo's reader is waited for as a break still ends.
      errno = 0;
      posix::GuardedOpen opened =
          posix::OpenGuardedPlain(path, O_WRONLY | O_APPEND | O_CREAT, posix::OpenedAs::Report,
                                  ErrnoContext::Create, sink_);
      if (opened.fd < 0) {
        if (!opened.reason.empty()) return opened.reason;
        if (errno == 0) errno = opened.error == DosError::AccessDenied ? EACCES : ENOENT;
        return Reason(path_, "cannot open the lines file");
      }
      fd_ = opened.fd;
      owned_ = true;
      const int flags = fcntl(fd_, F_GETFL);
      if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    struct stat status {};
    waits_ = fstat(fd_, &status) == 0 && posix::IsDevice(status.st_mode);
    regular_ = owned_ && S_ISREG(status.st_mode);
    return {};
  }

  std::string Append(std::string_view bytes) override {
    const std::string shown = path_ == "-" ? "standard output" : path_;
    while (!bytes.empty()) {
      // A pipe or a fifo that is not drained is waited on where a break or a termination ends
      // the run.
      if (waits_) posix::AwaitReady(fd_, POLLOUT, sink_);
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) {
        sink_.WhileWaiting();
        continue;
      }
      if (written == 0) return shown + ": cannot write: nothing was taken";
      if (written < 0) return Reason(shown, "cannot write");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  std::string Close() override {
    if (!owned_ || fd_ < 0) return {};
    owned_ = false;
    const int fd = fd_;
    fd_ = -1;
    // On the disk before the run says it is done, as the report is.
    if (regular_ && fsync(fd) != 0 && errno != EINVAL && errno != EINTR) {
      const std::string failed = Reason(path_, "cannot sync");
      ::close(fd);
      return failed;
    }
    if (::close(fd) != 0 && errno != EINTR) return Reason(path_, "cannot close");
    return {};
  }

 private:
  const CriticalErrorSink& sink_;
  int fd_ = -1;
  bool waits_ = false;    // a fifo, a pipe or a device: each write waits for room first
  bool regular_ = false;  // a regular file of its own: synced at the close
  bool owned_ = false;    // false for standard output
  std::string path_;      // for messages
};

}  // namespace

std::unique_ptr<LinesFile> MakePosixLinesFile(const CriticalErrorSink& sink) {
  return std::make_unique<PosixLinesFile>(sink);
}

}  // namespace velto
