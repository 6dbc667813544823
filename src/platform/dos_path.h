#pragma once
// The grammar of a DOS path under the rules above the seam, a full path taken apart for a
// system, and the choice among spellings that differ only in case: pure rules that the real and
// the in-memory file systems both follow, so the twin cannot drift from the real one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"

namespace velto {

// Backslash and slash both separate the components of a path.
constexpr bool IsDosSeparator(char c) {
  return c == '\\' || c == '/';
}

// Whether a path begins with a drive's "X:" as typed: its second character is a colon. The one
// test of it for the path rule, the directory rule and every system; DriveNamedBy says which
// drive, when the first character is a letter.
constexpr bool HasDriveColon(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

// The one tokenizer of a path's text: the components between its separators, in order, each
// as typed; an empty one where two separators meet, before a leading and after a trailing one
// (the empty text is one empty component). The path rule keeps the empty ones, the directory
// rule drops them.
std::vector<std::string_view> DosPathComponents(std::string_view text);

// A full path as the rules above the seam make it (MakeFullPath, MakeDirectoryPath, the
// start's path), taken apart as it stands, no rule applied: the drive its letter and colon
// name, and its names below the root in order, "." and ".." among them as any name. An empty
// name, where the listing's rule kept a doubled separator, names no directory of its own, as
// every system reads a path. A path with no drive's letter and colon gives no drive.
struct FullPathParts {
  std::optional<std::uint8_t> drive;
  std::vector<std::string_view> names;  // views into the path
};
FullPathParts SplitFullPath(std::string_view full);

// The one drive of a system without drive letters (POSIX, the twin): C:, drive 2 counted from A.
inline constexpr std::uint8_t kDriveC = 2;

// Whether a full path lies on the one drive C: it names C: or no drive at all. A system of one
// drive finds no path that names another.
constexpr bool IsOnDriveC(const FullPathParts& parts) {
  return !parts.drive || *parts.drive == kDriveC;
}

// The drive that a path's leading letter and colon name (A: is drive 0, either case); nullopt
// for any other text. Only a letter and its colon name a drive: a relative directory
// ("UPLOADS", ".") is taken on the current drive, whatever drive its first character would
// number.
std::optional<std::uint8_t> DriveNamedBy(std::string_view path);

// The spelling a lookup takes when the name as typed is not in the directory, among the
// directory's names that equal `name` ignoring ASCII case (`candidates`, in any order): the one
// that does. None is chosen when no name does, and none when several do: no guess is made
// between them, they are given in byte order instead.
struct SpellingChoice {
  std::string_view chosen;
  std::vector<std::string_view> several;
};
SpellingChoice ChooseSpelling(std::string_view name, std::span<const std::string> candidates);

// What standard error says of a name refused for several spellings: "NAME: refused: several
// names match ignoring case: A B", with `where` the directory's path ("" or ending in a
// separator) put in front of the name.
std::string SeveralSpellingsReason(std::string_view where, std::string_view name,
                                   const SpellingChoice& choice);

// The root of a network path as typed: "\\server\share", "\\?\UNC\server\share" or, under the
// "\\?\" prefix, a drive's "\\?\D:"; each separator a backslash or a slash. It stands where a
// drive's "D:" stands in a full path: what follows it is taken from its root.
struct NetworkRoot {
  std::string_view root;    // the root, as typed; empty when the path begins with none
  std::string_view server;  // a host name or address, its dots allowed; empty for "\\?\D:"
  std::string_view share;   // the share: a name under the name rules; empty for "\\?\D:"
};

// The network root a path begins with. None for "\\.\" (devices), for a "\\?\" of any other
// form, and for a server or share that is missing: such a path is read as a drive path.
NetworkRoot NetworkRootOf(std::string_view path);

// The path of the directory a run started in, from its drive letter and its directory as Get
// Current Directory gives it: "D:\" and the directory, or the directory alone when it begins
// with a network root.
std::string StartingDirectoryPath(char drive, std::string_view directory);

// The descriptor that a full path names by its spelling alone, as typed: C:\dev\stdout,
// C:\dev\stderr and C:\dev\fd\N (from /dev/stdout, /dev/stderr, /dev/fd/N); nullopt for
// every other path, /DEV/STDOUT and links to these included. The POSIX file system writes these
// to the descriptor itself.
std::optional<int> NamedDescriptor(std::string_view path);

// The same for a path of this system, the lines file's: /dev/stdout, /dev/stderr and
// /dev/fd/N exactly so, and "-" standard output (1).
std::optional<int> DescriptorOfLines(std::string_view path);

}  // namespace velto
