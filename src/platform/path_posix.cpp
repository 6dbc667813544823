#include "platform/path_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/errno_posix.h"

namespace velto::posix {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The components of a path, in order; empty ones (a doubled separator) are dropped.
std::vector<std::string_view> SplitComponents(std::string_view path, bool (*is_separator)(char)) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsSlash(char c) {
  return c == '/';
}

DosError Classified(int error_number, const CriticalErrorSink& sink) {
  const ErrnoVerdict verdict = ClassifyErrno(error_number, ErrnoContext::Path, DeviceKind::Disk);
  if (verdict.action == ErrnoAction::Critical) sink.RaiseCritical(verdict.fault);
  return verdict.error;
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

// Finds component `index` of `components` on disk, replacing it by the name found. Returns
// false with `error` set when it is missing or cannot be looked at.
bool FindComponent(std::vector<std::string>& components, std::size_t index,
                   const CriticalErrorSink& sink, DosError& error) {
  const std::string parent = Join(components, index);
  std::string candidate =
      parent == "/" ? parent + components[index] : parent + "/" + components[index];
  struct stat status;
  if (fstatat(AT_FDCWD, candidate.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != ENOENT) {
    error = Classified(errno, sink);
    return false;
  }
  std::string found = FindNameIgnoringCase(parent, components[index], sink);
  if (found.empty()) {
    error = DosError::FileNotFound;
    return false;
  }
  components[index] = std::move(found);
  return true;
}

}  // namespace

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string FindNameIgnoringCase(const std::string& directory, std::string_view name,
                                 const CriticalErrorSink& sink) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) {
    if (errno == EIO || errno == ENOMEDIUM) Classified(errno, sink);
    return {};  // an unreadable directory offers no other spelling
  }
  std::string best;
  errno = 0;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view candidate(entry->d_name);
    if (EqualIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  const int read_error = errno;
  closedir(stream);
  if (read_error != 0) Classified(read_error, sink);
  return best;
}

DosResult<std::string> ResolveDosPath(std::string_view dos_path, PathTarget target,
                                      const CriticalErrorSink& sink) {
  dos_path = dos_path.substr(0, dos_path.find('\0'));
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (AsciiUpper(dos_path[0]) != 'C') return {{}, DosError::PathNotFound};
    dos_path.remove_prefix(2);
  }
  if (dos_path.empty()) return {{}, DosError::PathNotFound};

  // Lexical resolution; the components taken from the working directory are real names.
  std::vector<std::string> components;
  if (!IsSeparator(dos_path.front())) {
    const std::string cwd = WorkingDirectory();
    if (cwd.empty()) return {{}, Classified(errno, sink)};
    for (std::string_view part : SplitComponents(cwd, IsSlash)) components.emplace_back(part);
  }
  std::size_t verified = components.size();
  for (std::string_view part : SplitComponents(dos_path, IsSeparator)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!components.empty()) components.pop_back();
      verified = std::min(verified, components.size());
      continue;
    }
    components.emplace_back(part);
  }

  for (std::size_t i = verified; i < components.size(); ++i) {
    DosError error = DosError::None;
    if (FindComponent(components, i, sink, error)) continue;
    const bool last = i + 1 == components.size();
    if (error != DosError::FileNotFound) return {{}, error};
    if (!last || target == PathTarget::Directory) return {{}, DosError::PathNotFound};
    if (target == PathTarget::ExistingFile) return {{}, DosError::FileNotFound};
  }
  return {Join(components, components.size()), DosError::None};
}

}  // namespace velto::posix
