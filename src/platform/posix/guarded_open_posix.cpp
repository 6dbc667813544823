#include "platform/posix/guarded_open_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "platform/lines_file.h"
#include "platform/posix/errno_posix.h"
#include "platform/posix/lines_file_posix.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/wait_posix.h"

namespace velto::posix {
namespace {

// The links one lookup follows at most, as the system's own limit.
constexpr int kMaxLinks = 40;

// One component still to be looked up: from the full path (found ignoring case when the name as
// typed is not there), or from the working directory or a link's target (exact).
struct Component {
  std::string name;
  bool typed = false;
};

bool UserOrRoot(uid_t owner) {
  return owner == 0 || owner == geteuid();
}

// Owned by another user than the one running (root aside), or writable by its group or others.
bool WrittenByStrangers(int directory_fd) {
  struct stat status;
  if (fstat(directory_fd, &status) != 0) return true;
  return !UserOrRoot(status.st_uid) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string Refusal(const std::string& path, const std::string& rule) {
  return RefusedText(path, rule + " in a directory others can write");
}

// A directory, a block device or a socket is never opened as a file (a disk is not woken by an
// open, and a socket cannot be).
bool RefusedType(mode_t mode) {
  return S_ISDIR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

// What a refused type is called in a message.
std::string TypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISBLK(mode)) return "a block device";
  return "a socket";
}

// Whether a full path's names begin with the run's directory's names exactly as they stand
// (then `current` holds them): a lookup of each as typed finds that very directory.
bool IsBelowWorkingDirectory(const std::vector<std::string_view>& names,
                             std::vector<std::string>& current, const RunPlace& place) {
  const std::string cwd = place.Path();
  current = SplitPosixPath(cwd);
  if (current.empty() || names.size() < current.size() ||
      !std::equal(current.begin(), current.end(), names.begin())) {
    current.clear();
    return false;
  }
  return true;
}

// A fifo opened for reading as well as writing never waits for a reader, and a block written
// into it is lost when none comes: it is opened for writing only, which waits for its reader.
int AccessFor(int flags, mode_t mode) {
  if (!S_ISFIFO(mode) || (flags & O_ACCMODE) != O_RDWR) return flags;
  return (flags & ~O_ACCMODE) | O_WRONLY;
}

// The walk: the directory reached, with its path for messages, and what is left to look up.
class Walk {
 public:
  Walk(int flags, OpenedAs opened_as, ErrnoContext context, const WaitCheckHolder& waits,
       const RunPlace& place)
      : flags_(flags), opened_as_(opened_as), context_(context), waits_(waits), place_(place) {}
  ~Walk() {
    if (directory_ >= 0) close(directory_);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // The walk of a full path as the rules above the seam made it (SplitFullPath: no dot, climb
  // or current directory read again).
  GuardedOpen Run(std::string_view full_path);
  // The same walk for a path of this system: every name exact, none looked up ignoring case.
  GuardedOpen RunPlain(std::string_view posix_path);

 private:
  bool EnterRoot();
  // Enters where the walk starts: the working directory itself when `at_current` (the path
  // lies below it), else the root, the working directory's names `current` then walked first.
  bool EnterStart(std::vector<std::string> current, bool at_current);
  // Walks the components pending from the start; `shown` names the path in messages (empty:
  // the path walked, as this system writes it).
  GuardedOpen Finish(std::string_view shown, std::vector<std::string> current, bool at_current);
  // One step of the walk; false when it ended (`result_` then set).
  bool Step();
  // The name of `component` in the directory, with its status (links not followed); empty
  // when missing, or when the walk ended (several spellings, a failure).
  std::string Choose(const Component& component, struct stat& status);
  bool FollowLink(const std::string& name, const std::string& path);
  bool EnterDirectory(const std::string& name, const std::string& path);
  void OpenFile(const std::string& name, const std::string& path, const struct stat& status);
  // What was opened, judged by the status of its own descriptor (null: it could not be told);
  // closed when refused.
  bool Judge(int fd, const struct stat* opened, const std::string& path);
  // Whether the file of this status (looked at, not opened) belongs to a stranger and lies in a
  // directory that strangers write: then the walk fails with the refusal.
  bool StrangersOwn(const struct stat& status, const std::string& path);
  void Fail(DosError error, std::string reason = {}) {
    result_.error = error;
    result_.reason = std::move(reason);
  }
  DosError Classified(int error_number, ErrnoContext context = ErrnoContext::Path) const {
    return RefusalOfErrno(error_number, context, DeviceKind::Disk);
  }
  std::string PathOf(const std::string& name) const { return directory_path_ + "/" + name; }

  const int flags_;
  const OpenedAs opened_as_;
  const ErrnoContext context_;
  const WaitCheckHolder& waits_;
  const RunPlace& place_;  // the run's directory: what lies below it is walked from there
  int directory_ = -1;
  std::string directory_path_;  // "" for the root
  std::deque<Component> pending_;
  int links_ = 0;
  GuardedOpen result_;
};

bool Walk::EnterRoot() {
  const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    Fail(Classified(errno));
    return false;
  }
  if (directory_ >= 0) close(directory_);
  directory_ = root;
  directory_path_.clear();
  return true;
}

GuardedOpen Walk::Run(std::string_view full_path) {
  const FullPathParts parts = SplitFullPath(full_path);
  if (!IsOnDriveC(parts)) return {-1, DosError::PathNotFound, {}, {}};
  // A path below the run's directory is walked from its descriptor, the names it adds alone.
  std::vector<std::string> current;
  const bool at_current = IsBelowWorkingDirectory(parts.names, current, place_);
  for (std::size_t i = current.size(); i < parts.names.size(); ++i) {
    pending_.push_back({std::string(parts.names[i]), true});
  }
  // A walk that ends on a directory names it as this system writes it, however it began.
  return Finish({}, std::move(current), at_current);
}

GuardedOpen Walk::RunPlain(std::string_view posix_path) {
  if (posix_path.empty()) return {-1, DosError::FileNotFound, {}, {}};
  std::vector<std::string> current;
  if (!posix_path.starts_with('/')) {
    const std::string cwd = place_.Path();
    if (cwd.empty()) return {-1, Classified(errno), {}, {}};
    current = SplitPosixPath(cwd);
  }
  for (std::string& name : SplitPosixPath(posix_path)) pending_.push_back({std::move(name), false});
  const bool below_current = !current.empty();
  return Finish(posix_path, std::move(current), below_current);
}

// The working directory's own names need no walk: they are real directories (the system names
// no link there), entered whatever their owner, and its descriptor is the directory itself, so
// no link put on its way since can lead elsewhere. What the path adds below it is walked and
// judged as from the root.
bool Walk::EnterStart(std::vector<std::string> current, bool at_current) {
  if (at_current) {
    const int here = openat(place_.Directory(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here >= 0) {
      directory_ = here;
      for (const std::string& name : current) directory_path_ += "/" + name;
      return true;
    }
  }
  // From the root, each of the working directory's names entered as it stands.
  for (auto it = current.rbegin(); it != current.rend(); ++it) {
    pending_.push_front({std::move(*it), false});
  }
  return EnterRoot();
}

GuardedOpen Walk::Finish(std::string_view shown, std::vector<std::string> current,
                         bool at_current) {
  if (!EnterStart(std::move(current), at_current)) return result_;
  while (!pending_.empty() && Step()) {
  }
  if (opened_as_ == OpenedAs::Directory && result_.error == DosError::None) {
    result_.fd = std::exchange(directory_, -1);
    result_.path = directory_path_;
    return result_;
  }
  // The walk ended on a directory (the root, a link to one): no file to open.
  if (result_.fd < 0 && result_.error == DosError::None) {
    const std::string walked = directory_path_.empty() ? "/" : directory_path_;
    Fail(DosError::AccessDenied,
         FailureText(shown.empty() ? walked : shown, "a directory, not a file"));
  }
  return result_;
}

bool Walk::Step() {
  const Component component = pending_.front();
  pending_.pop_front();
  if (component.name == ".") return true;
  if (component.name == "..")
    return EnterDirectory("..", directory_path_.substr(0, directory_path_.rfind('/')));
  struct stat status;
  const std::string name = Choose(component, status);
  if (result_.error != DosError::None) return false;
  const bool last = pending_.empty();
  if (name.empty()) {
    if (!last || opened_as_ == OpenedAs::Directory) {
      Fail(DosError::PathNotFound, PathOf(component.name) + " does not exist");
      return false;
    }
    if ((flags_ & O_CREAT) == 0) {
      Fail(DosError::FileNotFound);
      return false;
    }
    OpenFile(component.name, PathOf(component.name), status);
    return false;
  }
  const std::string path = PathOf(name);
  if (S_ISLNK(status.st_mode)) return FollowLink(name, path);
  if (!last || opened_as_ == OpenedAs::Directory) return EnterDirectory(name, path);
  OpenFile(name, path, status);
  return false;
}

std::string Walk::Choose(const Component& component, struct stat& status) {
  status = {};
  if (fstatat(directory_, component.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return component.name;
  }
  if (errno != ENOENT) {
    Fail(errno == ENOTDIR ? DosError::PathNotFound : Classified(errno));
    return {};
  }
  if (!component.typed) return {};
  const DosResult<std::vector<std::string>> names = NamesIgnoringCase(directory_, component.name);
  if (!names.ok()) {
    Fail(names.error);
    return {};
  }
  const SpellingChoice choice = ChooseSpelling(component.name, names.value);
  if (!choice.several.empty()) {
    Fail(DosError::AccessDenied,
         SeveralSpellingsReason(directory_path_ + "/", component.name, choice));
    return {};
  }
  if (choice.chosen.empty()) return {};
  const std::string chosen(choice.chosen);
  if (fstatat(directory_, chosen.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return chosen;
}

// The link is opened itself, so that its owner and its target are those of one link.
bool Walk::FollowLink(const std::string& name, const std::string& path) {
  if (++links_ > kMaxLinks) {
    Fail(DosError::PathNotFound);
    return false;
  }
  const int link = openat(directory_, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat status;
  if (link < 0 || fstat(link, &status) != 0) {
    Fail(Classified(errno));
    if (link >= 0) close(link);
    return false;
  }
  if (!UserOrRoot(status.st_uid)) {
    const std::string rule = "a link owned by user " + std::to_string(status.st_uid);
    // The walk never follows a stranger's link (FollowsLinkOf): neither does an entry's open.
    if (opened_as_ == OpenedAs::Entry) {
      close(link);
      Fail(DosError::AccessDenied, RefusedText(path, rule));
      return false;
    }
    if (WrittenByStrangers(directory_)) {
      close(link);
      Fail(DosError::AccessDenied, Refusal(path, rule));
      return false;
    }
    // The lines file's own name a stranger's link: refused in any folder too, since it would
    // aim the run's lines where the stranger chose.
    if (opened_as_ == OpenedAs::Lines && pending_.empty()) {
      close(link);
      Fail(DosError::AccessDenied, LinesFileRefusal(path, "it is " + rule));
      return false;
    }
  }
  std::string target(4096, '\0');
  const ssize_t length = readlinkat(link, "", target.data(), target.size());
  close(link);
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
    Fail(DosError::PathNotFound);
    return false;
  }
  target.resize(static_cast<std::size_t>(length));
  const std::vector<std::string> names = SplitPosixPath(target);
  for (auto it = names.rbegin(); it != names.rend(); ++it) pending_.push_front({*it, false});
  return target.front() != '/' || EnterRoot();
}

bool Walk::EnterDirectory(const std::string& name, const std::string& path) {
  const int next = openat(directory_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next < 0) {
    const int error_number = errno;
    if (error_number == ENOTDIR) {
      Fail(DosError::PathNotFound, path + " is not a directory");
    } else {
      Fail(error_number == ENOENT || error_number == ELOOP ? DosError::PathNotFound
                                                           : Classified(error_number));
    }
    return false;
  }
  close(directory_);
  directory_ = next;
  directory_path_ = path;
  return true;
}

// Devices, fifos and files open here; the types RefusedType names never do, looked at before
// the open and again on what was opened.
void Walk::OpenFile(const std::string& name, const std::string& path, const struct stat& status) {
  if (opened_as_ == OpenedAs::Lines) {
    // Judged on the folder reached, links followed, before anything is made there.
    const LinesNesting nesting = NestingOfFolder(directory_, place_.Directory());
    if (nesting != LinesNesting::Elsewhere) {
      Fail(DosError::AccessDenied, LinesFileInCheckedDirectory(path, nesting));
      return;
    }
  }
  if (RefusedType(status.st_mode)) {
    Fail(DosError::AccessDenied, FailureText(path, TypeName(status.st_mode) + ", not a file"));
    return;
  }
  if (opened_as_ == OpenedAs::Entry) {
    // Read only: a regular file whoever owns it (an upload is a stranger's), never a fifo or a
    // device, which an open or a read could wait on or wake.
    if (!S_ISREG(status.st_mode)) {
      Fail(DosError::AccessDenied, FailureText(path, "not a regular file"));
      return;
    }
  } else if (StrangersOwn(status, path)) {
    // A stranger's fifo or device is refused before any open, which could wait on it.
    return;
  }
  constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int flags = AccessFor(flags_, status.st_mode) | kHow;
  for (;;) {
    const int fd = openat(directory_, name.c_str(), flags, 0666);
    struct stat opened;
    const bool told = fd >= 0 && fstat(fd, &opened) == 0;
    if (told && (AccessFor(flags_, opened.st_mode) | kHow) != flags) {
      // Put in place since the look, a fifo, or a file where the fifo was: opened again with
      // the access its type needs.
      close(fd);
      flags = AccessFor(flags_, opened.st_mode) | kHow;
      if (!waits_.WhileWaiting()) return Fail(DosError::WaitEnded);
      continue;
    }
    if (fd >= 0) {
      if (Judge(fd, told ? &opened : nullptr, path)) result_.fd = fd;
      return;
    }
    struct stat now;
    if (errno == EINTR) {
      if (!waits_.WhileWaiting()) return Fail(DosError::WaitEnded);
    } else if (errno == ENXIO &&
               fstatat(directory_, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISFIFO(now.st_mode)) {
      // Judged again: the fifo waited for may have been put there since the look.
      if (StrangersOwn(now, path)) return;
      // A fifo opened for writing only waits for a reader.
      if (!PauseWhileWaiting(waits_)) return Fail(DosError::WaitEnded);
    } else {
      // A link put in its place since the look is refused as a name that cannot be opened.
      Fail(errno == ELOOP ? DosError::AccessDenied : Classified(errno, context_));
      return;
    }
  }
}

bool Walk::StrangersOwn(const struct stat& status, const std::string& path) {
  if (status.st_mode == 0 || UserOrRoot(status.st_uid) || !WrittenByStrangers(directory_)) {
    return false;
  }
  Fail(DosError::AccessDenied, Refusal(path, "owned by user " + std::to_string(status.st_uid)));
  return true;
}

bool Walk::Judge(int fd, const struct stat* opened, const std::string& path) {
  if (opened == nullptr || RefusedType(opened->st_mode)) {
    close(fd);
    Fail(DosError::AccessDenied);
    return false;
  }
  const struct stat& status = *opened;
  if (opened_as_ == OpenedAs::Entry) {
    // Put in place since the look: anything but a regular file is refused.
    if (S_ISREG(status.st_mode)) return true;
    close(fd);
    Fail(DosError::AccessDenied, FailureText(path, "not a regular file"));
    return false;
  }
  if (opened_as_ == OpenedAs::Lines && S_ISREG(status.st_mode) && status.st_nlink != 1) {
    close(fd);
    Fail(DosError::AccessDenied,
         LinesFileWithHardLinks(path, static_cast<std::uint64_t>(status.st_nlink)));
    return false;
  }
  if (!WrittenByStrangers(directory_)) return true;
  std::string rule;
  if (!UserOrRoot(status.st_uid)) {
    rule = "owned by user " + std::to_string(status.st_uid);
  } else if (opened_as_ == OpenedAs::Report && S_ISREG(status.st_mode) && status.st_nlink != 1) {
    rule = "a report with " + std::to_string(status.st_nlink) + " hard links";
  }
  if (rule.empty()) return true;
  close(fd);
  Fail(DosError::AccessDenied, Refusal(path, rule));
  return false;
}

}  // namespace

GuardedOpen OpenGuarded(std::string_view full_path, int flags, OpenedAs opened_as,
                        ErrnoContext context, const WaitCheckHolder& waits, const RunPlace& place) {
  Walk walk(flags, opened_as, context, waits, place);
  return walk.Run(full_path);
}

GuardedOpen OpenGuardedPlain(std::string_view posix_path, int flags, OpenedAs opened_as,
                             ErrnoContext context, const WaitCheckHolder& waits,
                             const RunPlace& place) {
  Walk walk(flags, opened_as, context, waits, place);
  return walk.RunPlain(posix_path);
}

GuardedOpen OpenGuardedDirectory(std::string_view full_path, const WaitCheckHolder& waits,
                                 const RunPlace& place) {
  Walk walk(O_RDONLY, OpenedAs::Directory, ErrnoContext::Path, waits, place);
  return walk.Run(full_path);
}

}  // namespace velto::posix
