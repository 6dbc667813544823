#include "platform/posix/lines_file_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/errno_posix.h"
#include "platform/posix/identity_posix.h"

namespace velto {
namespace {

// Standard output as it was before GiveStandardOutputToLines, or -1.
int kept_standard_output = -1;

// What a look at `path` (a relative one taken in the run's directory `place_fd`) tells: the
// file's identity; none when nothing is there (a missing name, or a name on the way that is no
// folder); a refusal of the look, or a device failure under it, as the answer's error.
DosResult<std::optional<FileIdentity>> IdentityOf(int place_fd, const std::string& path) {
  struct stat status {};
  if (fstatat(place_fd, path.c_str(), &status, 0) == 0) return {posix::IdentityOf(status)};
  if (errno == ENOENT || errno == ENOTDIR) return {std::nullopt};
  return {std::nullopt, RefusalOfErrno(errno, ErrnoContext::Path, DeviceKind::Disk)};
}

// The folder a path's last component lies in: "." for a bare name, "/" for one at the root.
std::string FolderOf(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

LinesNesting NestingOfFolder(int directory_fd, int place_fd) {
  struct stat here;
  struct stat status;
  if (fstatat(place_fd, ".", &here, 0) != 0) return LinesNesting::Elsewhere;
  int fd = openat(directory_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  LinesNesting nesting = LinesNesting::Elsewhere;
  for (int depth = 0; fd >= 0 && fstat(fd, &status) == 0; ++depth) {
    if (SameNode(status, here)) {
      nesting = depth == 0 ? LinesNesting::Current : LinesNesting::Inside;
      break;
    }
    const int up = openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat parent;
    const bool root = up < 0 || fstat(up, &parent) != 0 || SameNode(parent, status);
    close(fd);
    fd = up;
    if (root) break;
  }
  if (fd >= 0) close(fd);
  return nesting;
}

DosStatus RefusalOfGivenLines(int fd, const struct stat& status, std::string_view shown,
                              int place_fd) {
  if (!S_ISREG(status.st_mode)) return {};
  if (status.st_nlink > 1) {
    return {DosError::AccessDenied,
            LinesFileWithHardLinks(shown, static_cast<std::uint64_t>(status.st_nlink))};
  }
  if (status.st_nlink == 0) return {};  // removed: no folder holds it
  std::string name(4096, '\0');
  const ssize_t length =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name.data(), name.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= name.size() || name[0] != '/') {
    return {};  // no /proc here: the hard links alone are judged
  }
  name.resize(static_cast<std::size_t>(length));
  const std::string folder = FolderOf(name);
  const std::string last = name.substr(name.rfind('/') + 1);
  const int folder_fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat found {};
  const bool same = folder_fd >= 0 &&
                    fstatat(folder_fd, last.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
                    SameNode(found, status);
  const LinesNesting nesting =
      same ? NestingOfFolder(folder_fd, place_fd) : LinesNesting::Elsewhere;
  if (folder_fd >= 0) close(folder_fd);
  if (!same) {
    return {DosError::AccessDenied,
            LinesFileRefusal(shown, "the folder that holds it cannot be told")};
  }
  if (nesting != LinesNesting::Elsewhere) {
    return {DosError::AccessDenied, LinesFileInCheckedDirectory(shown, nesting)};
  }
  return {};
}

void GiveStandardOutputToLines() {
  if (kept_standard_output >= 0) return;
  kept_standard_output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept_standard_output >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

int KeptStandardOutput() {
  return kept_standard_output >= 0 ? kept_standard_output : STDOUT_FILENO;
}

namespace {

// Where the paths of the lines file lead.
class PosixLinesFile final : public LinesFile {
 public:
  explicit PosixLinesFile(const posix::RunPlace& place) : place_(place) {}

  std::string Anchor(std::string_view path) override {
    if (path == "-" || path.starts_with('/')) return std::string(path);
    std::string whole = place_.Path();
    if (whole.empty()) return std::string(path);
    if (!whole.ends_with('/')) whole += '/';
    return whole + std::string(path);
  }

  DosResult<PlainPlace> Locate(std::string_view path) override {
    const DosResult<std::optional<FileIdentity>> file =
        IdentityOf(place_.Directory(), std::string(path));
    if (!file.ok()) return {{}, file.error};
    const DosResult<std::optional<FileIdentity>> folder =
        IdentityOf(place_.Directory(), FolderOf(path));
    if (!folder.ok()) return {{}, folder.error};
    return PlainPlace{file.value, folder.value};
  }

 private:
  const posix::RunPlace& place_;
};

}  // namespace

std::unique_ptr<LinesFile> MakePosixLinesFile(const posix::RunPlace& place) {
  return std::make_unique<PosixLinesFile>(place);
}

}  // namespace velto
