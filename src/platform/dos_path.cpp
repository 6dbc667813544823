#include "platform/dos_path.h"

#include <algorithm>
#include <optional>

#include "platform/dos_names.h"
#include "platform/failure_text.h"

namespace velto {

std::vector<std::string_view> DosPathComponents(std::string_view text) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsDosSeparator(text[i])) continue;
    components.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return components;
}

FullPathParts SplitFullPath(std::string_view full) {
  FullPathParts parts;
  parts.drive = DriveNamedBy(full);
  if (HasDriveColon(full)) full.remove_prefix(2);
  for (const std::string_view name : DosPathComponents(full)) {
    if (!name.empty()) parts.names.push_back(name);
  }
  return parts;
}

SpellingChoice ChooseSpelling(std::string_view name, std::span<const std::string> candidates) {
  SpellingChoice choice;
  for (const std::string& candidate : candidates) {
    if (EqualIgnoringAsciiCase(candidate, name)) choice.several.push_back(candidate);
  }
  if (choice.several.size() == 1) {
    choice.chosen = choice.several.front();
    choice.several.clear();
  }
  std::sort(choice.several.begin(), choice.several.end());
  return choice;
}

std::string SeveralSpellingsReason(std::string_view where, std::string_view name,
                                   const SpellingChoice& choice) {
  std::string reason =
      RefusedText(std::string(where) + std::string(name), "several names match ignoring case:");
  for (std::string_view candidate : choice.several) {
    reason += ' ';
    reason += candidate;
  }
  return reason;
}

std::optional<int> NamedDescriptor(std::string_view path) {
  if (path == "C:\\dev\\stdout") return 1;
  if (path == "C:\\dev\\stderr") return 2;
  constexpr std::string_view kFd = "C:\\dev\\fd\\";
  if (!path.starts_with(kFd)) return std::nullopt;
  const std::string_view digits = path.substr(kFd.size());
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::optional<int> DescriptorOfLines(std::string_view path) {
  if (path == "-") return 1;
  // The spelling with slashes only: a backslash is a name's own byte here.
  if (!path.starts_with("/dev/") || path.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string dos = "C:" + std::string(path);
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return NamedDescriptor(dos);
}

namespace {

// The text up to the next separator, or to the end.
std::string_view UpToSeparator(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !IsDosSeparator(text[end])) ++end;
  return text.substr(0, end);
}

bool StartsWithTwoSeparators(std::string_view path) {
  return path.size() >= 2 && IsDosSeparator(path[0]) && IsDosSeparator(path[1]);
}

}  // namespace

NetworkRoot NetworkRootOf(std::string_view path) {
  path = path.substr(0, path.find('\0'));
  if (!StartsWithTwoSeparators(path)) return {};
  std::size_t at = 2;
  const std::string_view first = UpToSeparator(path.substr(at));
  if (first == "?") {
    at += 2;  // "?" and its separator
    if (at > path.size()) return {};
    const std::string_view kind = UpToSeparator(path.substr(at));
    if (kind.size() == 2 && DriveNamedBy(kind)) return {path.substr(0, at + 2), {}, {}};
    if (!EqualIgnoringAsciiCase(kind, "UNC") || at + 3 >= path.size()) return {};
    at += 4;  // "UNC" and its separator
  } else if (first == ".") {
    return {};
  }
  const std::string_view server = UpToSeparator(path.substr(at));
  if (server.empty() || at + server.size() >= path.size()) return {};
  const std::size_t share_at = at + server.size() + 1;
  const std::string_view share = UpToSeparator(path.substr(share_at));
  if (share.empty()) return {};
  return {path.substr(0, share_at + share.size()), server, share};
}

std::string StartingDirectoryPath(char drive, std::string_view directory) {
  if (!NetworkRootOf(directory).root.empty()) return std::string(directory);
  return std::string{drive, ':', '\\'} + std::string(directory);
}

std::optional<std::uint8_t> DriveNamedBy(std::string_view path) {
  if (!HasDriveColon(path)) return std::nullopt;
  const unsigned char letter = static_cast<unsigned char>(path[0]);
  const bool is_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  if (!is_letter) return std::nullopt;
  // The low five bits less one: the letter's case does not matter.
  return static_cast<std::uint8_t>((letter & 31u) - 1u);
}

}  // namespace velto
