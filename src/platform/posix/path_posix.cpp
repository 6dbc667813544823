#include "platform/posix/path_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/posix/errno_posix.h"

namespace velto::posix {
namespace {

// One lookup of a name costs about as much as reading this many bytes of a directory (a few
// entries): a missing name is looked for spelling by spelling when that reads less.
constexpr std::uint64_t kProbeCost = 128;
// The most letters whose spellings are ever probed (2^20 lookups at most).
constexpr std::size_t kMaxProbedLetters = 20;

bool IsAsciiLetter(char c) {
  return AsciiUpper(c) != AsciiLower(c);
}

DosError Classified(int error_number) {
  return RefusalOfErrno(error_number, ErrnoContext::Path, DeviceKind::Disk);
}

// A directory that cannot be opened offers no other spelling; a device failure is answered.
DosResult<std::vector<std::string>> UnreadableDirectory(int error_number) {
  if (error_number != EIO && error_number != ENOMEDIUM) return {};
  return {{}, Classified(error_number)};
}

std::string Join(const std::vector<std::string>& components, std::size_t count) {
  if (count == 0) return "/";
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    path += '/';
    path += components[i];
  }
  return path;
}

// Whether looking up each spelling of a name with `letters` letters reads less than reading
// a directory of `directory_size` bytes.
bool ProbingIsCheaper(std::size_t letters, off_t directory_size) {
  if (letters > kMaxProbedLetters || directory_size <= 0) return false;
  return (std::uint64_t{1} << letters) * kProbeCost <= static_cast<std::uint64_t>(directory_size);
}

// Looks up every spelling of `name` in directory `fd` (ASCII letters in either case): the
// spellings that exist. nullopt when a lookup fails otherwise, for the read to judge.
std::optional<std::vector<std::string>> ProbeSpellings(int fd, std::string_view name,
                                                       const std::vector<std::size_t>& letters) {
  std::vector<std::string> found;
  std::string spelling(name);
  const std::uint64_t count = std::uint64_t{1} << letters.size();
  for (std::uint64_t smalls = 0; smalls < count; ++smalls) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      char& c = spelling[letters[i]];
      c = ((smalls >> i) & 1) != 0 ? AsciiLower(c) : AsciiUpper(c);
    }
    struct stat status;
    if (fstatat(fd, spelling.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      found.push_back(spelling);
    } else if (errno != ENOENT) {
      return std::nullopt;
    }
  }
  return found;
}

// Reads directory `fd` (taken over and closed) for the names equal to `name` ignoring ASCII
// case; a device failure met reading it as the answer's error.
DosResult<std::vector<std::string>> ReadForName(int fd, std::string_view name) {
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    close(fd);
    return {};
  }
  std::vector<std::string> found;
  errno = 0;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view candidate(entry->d_name);
    if (EqualIgnoringAsciiCase(candidate, name)) found.emplace_back(candidate);
  }
  const int read_error = errno;
  closedir(stream);
  if (read_error != 0) {
    if (const DosError error = Classified(read_error); DeviceFailureOf(error)) return {{}, error};
  }
  return {std::move(found)};
}

// Finds component `index` of `components` on disk, as typed or in its one other spelling,
// replacing it by the name found. Returns false with `error` set when it is missing, has
// several spellings (AccessDenied, `reason` set) or cannot be looked at.
bool FindComponent(std::vector<std::string>& components, std::size_t index, DosError& error,
                   std::string& reason) {
  const std::string parent = Join(components, index);
  std::string candidate =
      parent == "/" ? parent + components[index] : parent + "/" + components[index];
  struct stat status;
  if (fstatat(AT_FDCWD, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != ENOENT) {
    error = Classified(errno);
    return false;
  }
  const DosResult<std::vector<std::string>> names = NamesIgnoringCase(parent, components[index]);
  if (!names.ok()) {
    error = names.error;
    return false;
  }
  const SpellingChoice choice = ChooseSpelling(components[index], names.value);
  if (!choice.several.empty()) {
    reason =
        SeveralSpellingsReason(parent == "/" ? parent : parent + "/", components[index], choice);
    error = DosError::AccessDenied;
    return false;
  }
  if (choice.chosen.empty()) {
    error = DosError::FileNotFound;
    return false;
  }
  components[index] = std::string(choice.chosen);
  return true;
}

}  // namespace

std::vector<std::string> SplitPosixPath(std::string_view path) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

DosResult<std::vector<std::string>> NamesIgnoringCase(const std::string& directory,
                                                      std::string_view name) {
  const int fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return UnreadableDirectory(errno);
  DosResult<std::vector<std::string>> names = NamesIgnoringCase(fd, name);
  close(fd);
  return names;
}

DosResult<std::vector<std::string>> NamesIgnoringCase(int directory_fd, std::string_view name) {
  const int fd = openat(directory_fd, ".", O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return UnreadableDirectory(errno);
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsAsciiLetter(name[i])) letters.push_back(i);
  }
  std::optional<std::vector<std::string>> candidates;
  struct stat status;
  if (fstat(fd, &status) == 0 && ProbingIsCheaper(letters.size(), status.st_size)) {
    candidates = ProbeSpellings(fd, name, letters);
  }
  if (!candidates) return ReadForName(fd, name);
  close(fd);
  return {std::move(*candidates)};
}

DosResult<std::string> ResolveFullPath(std::string_view full_path, PathTarget target) {
  const FullPathParts parts = SplitFullPath(full_path);
  if (!IsOnDriveC(parts)) return {{}, DosError::PathNotFound};
  std::vector<std::string> components(parts.names.begin(), parts.names.end());
  for (std::size_t i = 0; i < components.size(); ++i) {
    DosError error = DosError::None;
    std::string reason;
    if (FindComponent(components, i, error, reason)) continue;
    const bool last = i + 1 == components.size();
    if (error != DosError::FileNotFound) return {{}, error, std::move(reason)};
    if (!last || target == PathTarget::Directory) {
      return {{}, DosError::PathNotFound, Join(components, i + 1) + " does not exist"};
    }
    if (target == PathTarget::ExistingFile) return {{}, DosError::FileNotFound};
  }
  return {Join(components, components.size()), DosError::None};
}

}  // namespace velto::posix
