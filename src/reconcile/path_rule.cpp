#include "reconcile/path_rule.h"

#include <algorithm>
#include <cstddef>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"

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

namespace velto {
namespace {

constexpr std::size_t kMaxFullPath = 129;

// Stops the run for `path`, naming the part of the rule it breaks.
[[noreturn]] void RaiseBadFileName(std::string_view path, std::string_view broken) {
  RaiseRunError(RunError::BadFileName,
                std::string(path) + ": bad file name: " + std::string(broken));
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

// One finished component, as typed, into `full` ("C:" followed by "\NAME" per component).
void AddComponent(std::string& full, const std::string& component, std::string_view path) {
  if (component == ".") return;
  if (component == "..") {
    if (full.size() == 2) RaiseBadFileName(path, "\"..\" above the root");
    full.erase(full.rfind('\\'));
    return;
  }
  // ".X", "..." and every other name that begins with a dot; a second dot in a name.
  if (!component.empty() && component.front() == '.') {
    RaiseBadFileName(path, "a name that begins with a dot");
  }
  if (std::count(component.begin(), component.end(), '.') > 1) {
    RaiseBadFileName(path, "a name with two dots");
  }
  full += '\\';
  full += component;
  if (full.size() > kMaxFullPath) RaiseBadFileName(path, "full path longer than 129 characters");
}

}  // namespace

std::string MakeFullPath(FileSystem& file_system, std::string_view path) {
  std::uint8_t drive = 0;  // 0 for A
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = AsciiUpper(path[0]);
    if (letter < 'A' || letter > 'Z') RaiseBadFileName(path, "no drive letter before the colon");
    drive = static_cast<std::uint8_t>(letter - 'A');
    rest = path.substr(2);
  } else {
    drive = file_system.GetCurrentDrive();
  }

  std::string body;
  if (rest.empty() || !IsDosSeparator(rest.front())) {
    // Get Current Directory counts drives from 1 (0 is the current drive).
    DosResult<std::string> directory =
        file_system.GetCurrentDirectory(static_cast<std::uint8_t>(drive + 1));
    if (!directory.ok()) {
      RaiseRunError(RunError::DeviceUnavailable,
                    std::string(path) + ": no drive " + static_cast<char>('A' + drive) + ":");
    }
    body = directory.value + '\\';
    body += rest;
  } else {
    body = rest;
  }
  // The root's separator; the current directory comes without one and "" at the root.
  std::string_view components = body;
  if (!components.empty() && IsDosSeparator(components.front())) components.remove_prefix(1);

  std::string full{static_cast<char>('A' + drive), ':'};
  std::string component;
  for (const char c : components) {
    if (IsDosSeparator(c)) {
      AddComponent(full, component, path);
      component.clear();
      continue;
    }
    if (IsRefusedCharacter(c)) RaiseBadFileName(path, RefusedCharacterText(c));
    component += c;  // as typed: the lookup tries it first
  }
  AddComponent(full, component, path);
  if (full.size() == 2) full += '\\';
  return full;
}

}  // namespace velto
