#include "reconcile/path_rule.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"

// How a name becomes a full path, in this order:
//   1. the drive: "X:" names drive X (a small letter as the capital), anything else than a
//      letter before the colon is a bad file name (64); no "X:" names the current drive;
//   2. a rest that does not begin with a backslash or slash gets the drive's current directory
//      and a backslash put in front; a drive that gives no current directory is 68, before any
//      character of the rest is looked at;
//   3. the characters of directory and rest, left to right: a refused character is 64 where it
//      stands; at each backslash or slash, and at the end, the component just ended is checked
//      and then dropped ("."), climbed (".." removes the component before it; at the root it
//      is 64) or added, and the path is 64 as soon as an added component makes it longer than
//      129 characters. Names keep their full length: no eight-plus-three shortening.
// An empty component (two separators in a row, a trailing separator) stays in the path.
// Where the system serves network paths, a network root ("\\server\share",
// "\\?\UNC\server\share", "\\?\D:") stands for step 1's drive and the rest is taken from it; a
// relative name in a network directory is taken below that directory's root. The server and the
// share follow the name rules, but for a server's dots; the "\\?\" prefix follows none.

namespace velto {
namespace {

constexpr std::size_t kMaxFullPath = 129;

// Stops the run for `path`, naming the part of the rule it breaks.
[[noreturn]] void RaiseBadFileName(std::string_view path, std::string_view broken) {
  RaiseRunError(RunError::BadFileName, FailureText(path, FailureText("bad file name", broken)));
}

// Control characters, DOS's eleven refused punctuation marks and the two wildcards. The colon
// of a drive is taken off before the rest is looked at, so every colon here is refused.
bool IsRefusedCharacter(char c) {
  if (static_cast<unsigned char>(c) < 32) return true;
  constexpr std::string_view kRefused = "\"+,:;<=>[]|*?";
  return kRefused.find(c) != std::string_view::npos;
}

// Which character the rule refuses, for standard error: a printable one quoted, a control
// character by its code.
std::string RefusedCharacterText(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32) return "control character " + std::to_string(code) + " not allowed";
  return std::string("character '") + c + "' not allowed";
}

// The name rules of one component: a name that begins with a dot (".X", "...") and a second
// dot in a name are refused.
void CheckDots(const std::string& component, std::string_view path) {
  if (!component.empty() && component.front() == '.') {
    RaiseBadFileName(path, "a name that begins with a dot");
  }
  if (std::count(component.begin(), component.end(), '.') > 1) {
    RaiseBadFileName(path, "a name with two dots");
  }
}

// One finished component, as typed, into `full` (the root followed by "\NAME" per
// component); `root_size` is the root's length, which ".." does not climb above.
void AddComponent(std::string& full, const std::string& component, std::string_view path,
                  std::size_t root_size) {
  if (component == ".") return;
  if (component == "..") {
    if (full.size() == root_size) RaiseBadFileName(path, "\"..\" above the root");
    full.erase(full.rfind('\\'));
    return;
  }
  CheckDots(component, path);
  full += '\\';
  full += component;
  if (full.size() > kMaxFullPath) RaiseBadFileName(path, "full path longer than 129 characters");
}

// The server and the share of a network root typed: the characters of a name, and for the
// share the dots of one too (a server's name or address may hold dots). The "\\?\" prefix and
// its "UNC" are no names.
void CheckNetworkRoot(const NetworkRoot& root, std::string_view path) {
  for (const std::string_view name : {root.server, root.share}) {
    for (const char c : name) {
      if (IsRefusedCharacter(c)) RaiseBadFileName(path, RefusedCharacterText(c));
    }
  }
  CheckDots(std::string(root.share), path);
}

// Where a full path starts: its root ("D:", or a network root as typed) and the text below the
// root, which a separator may begin.
struct PathStart {
  std::string root;
  std::string below;
};

// What keeps a path from having a start: no letter before its colon, or a drive that gives no
// current directory for a relative rest. Each rule answers it in its own way.
enum class StartFault { None, NoDriveLetter, NoCurrentDirectory };

// A relative name in a network directory, or one from the root with no drive named: below
// that directory's root. Nothing when the current directory is on a drive.
std::optional<PathStart> InNetworkDirectory(FileSystem& file_system, std::string_view rest) {
  DosResult<std::string> directory = Checked(file_system.GetCurrentDirectory(0));
  if (!directory.ok()) return std::nullopt;
  const std::string_view root = NetworkRootOf(directory.value).root;
  if (root.empty()) return std::nullopt;
  if (!rest.empty() && IsDosSeparator(rest.front()))
    return PathStart{std::string(root), std::string(rest)};
  std::string_view below = std::string_view(directory.value).substr(root.size());
  while (!below.empty() && IsDosSeparator(below.back())) below.remove_suffix(1);
  return PathStart{std::string(root), std::string(below) + '\\' + std::string(rest)};
}

// Steps 1 and 2: a network root typed, else the drive named or the current one, with its current
// directory in front of a relative rest (a network directory's root where that is current). On
// a fault `start.root` still names the drive.
StartFault StartOf(FileSystem& file_system, std::string_view path, PathStart& start) {
  const bool network = file_system.ServesNetworkPaths();
  if (network) {
    const NetworkRoot typed = NetworkRootOf(path);
    if (!typed.root.empty()) {
      start = {std::string(typed.root), std::string(path.substr(typed.root.size()))};
      return StartFault::None;
    }
  }
  std::uint8_t drive = 0;  // 0 for A
  std::string_view rest = path;
  if (HasDriveColon(path)) {
    const std::optional<std::uint8_t> named = DriveNamedBy(path);
    if (!named) return StartFault::NoDriveLetter;
    drive = *named;
    rest = path.substr(2);
  } else {
    if (network) {
      if (std::optional<PathStart> in_network = InNetworkDirectory(file_system, rest)) {
        start = std::move(*in_network);
        return StartFault::None;
      }
    }
    drive = file_system.GetCurrentDrive();
  }
  start = {std::string{static_cast<char>('A' + drive), ':'}, std::string(rest)};
  if (!rest.empty() && IsDosSeparator(rest.front())) return StartFault::None;
  // Get Current Directory counts drives from 1 (0 is the current drive).
  DosResult<std::string> directory =
      Checked(file_system.GetCurrentDirectory(static_cast<std::uint8_t>(drive + 1)));
  if (!directory.ok()) return StartFault::NoCurrentDirectory;
  start.below = directory.value + '\\' + std::string(rest);
  return StartFault::None;
}

// Steps 1 and 2 by the path rule: a network root typed is checked, a fault stops the run.
PathStart FileStartOf(FileSystem& file_system, std::string_view path) {
  if (file_system.ServesNetworkPaths()) {
    const NetworkRoot typed = NetworkRootOf(path);
    if (!typed.root.empty()) CheckNetworkRoot(typed, path);
  }
  PathStart start;
  switch (StartOf(file_system, path, start)) {
    case StartFault::None:
      break;
    case StartFault::NoDriveLetter:
      RaiseBadFileName(path, "no drive letter before the colon");
    case StartFault::NoCurrentDirectory:
      RaiseRunError(RunError::DeviceUnavailable, FailureText(path, "no drive " + start.root));
  }
  return start;
}

}  // namespace

std::string MakeFullPath(FileSystem& file_system, std::string_view path) {
  PathStart start = FileStartOf(file_system, path);
  // The root's separator; the current directory comes without one and "" at the root.
  std::string_view components = start.below;
  if (!components.empty() && IsDosSeparator(components.front())) components.remove_prefix(1);

  std::string full = std::move(start.root);
  const std::size_t root_size = full.size();
  for (const std::string_view component : DosPathComponents(components)) {
    for (const char c : component) {
      if (IsRefusedCharacter(c)) RaiseBadFileName(path, RefusedCharacterText(c));
    }
    AddComponent(full, std::string(component), path, root_size);  // as typed: looked up first
  }
  if (full.size() == root_size) full += '\\';
  return full;
}

DosResult<std::string> MakeDirectoryPath(FileSystem& file_system, std::string_view path) {
  path = path.substr(0, path.find('\0'));  // Set Current Directory reads up to the NUL
  // An empty path names no directory; a drive's letter and colon alone name that drive's
  // current directory, as Set Current Directory takes them.
  if (path.empty()) return {{}, DosError::PathNotFound};
  PathStart start;
  if (StartOf(file_system, path, start) != StartFault::None) return {{}, DosError::PathNotFound};
  std::string full = std::move(start.root);
  const std::size_t root_size = full.size();
  for (const std::string_view component : DosPathComponents(start.below)) {
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (full.size() > root_size) full.erase(full.rfind('\\'));  // at the root: stays
      continue;
    }
    full += '\\';
    full += component;  // as typed: looked up first
  }
  if (full.size() == root_size) full += '\\';
  return {std::move(full), DosError::None};
}

}  // namespace velto
