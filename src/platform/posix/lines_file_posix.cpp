#include "platform/posix/lines_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

PosixLinesFile::~PosixLinesFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

std::string PosixLinesFile::Anchor(std::string_view path) {
  if (path == "-" || path.starts_with('/')) return std::string(path);
  char* current = getcwd(nullptr, 0);
  if (current == nullptr) return std::string(path);
  std::string whole(current);
  std::free(current);
  if (!whole.ends_with('/')) whole += '/';
  return whole + std::string(path);
}

PlainPlace PosixLinesFile::Locate(std::string_view path) {
  const std::string whole(path);
  return {IdentityOf(whole), IdentityOf(FolderOf(path))};
}

std::string PosixLinesFile::Open(std::string_view path) {
  path_ = path;
  if (path == "-") {
    fd_ = kept_standard_output >= 0 ? kept_standard_output : STDOUT_FILENO;
    owned_ = false;
    return {};
  }
  // Not blocking: a fifo without a reader is refused rather than waited on.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
               0666);
  if (fd_ < 0) return Reason(path_, "cannot open the lines file");
  owned_ = true;
  struct stat status {};
  if (fstat(fd_, &status) != 0 ||
      !(S_ISREG(status.st_mode) || S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
    Close();
    return path_ + ": the lines file is not a file";
  }
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return {};
}

std::string PosixLinesFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Reason(path_ == "-" ? "standard output" : path_, "cannot write");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::string PosixLinesFile::Close() {
  if (!owned_ || fd_ < 0) return {};
  owned_ = false;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return Reason(path_, "cannot close");
  return {};
}

}  // namespace velto
