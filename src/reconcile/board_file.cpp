#include "reconcile/board_file.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/dos_names.h"
#include "platform/dos_path.h"

namespace velto {
namespace {

constexpr std::size_t kMaxTagLength = 15;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks and tabs separate the fields of a line.
constexpr bool IsFieldBlank(char c) {
  return c == ' ' || c == '\t';
}

// The characters a tag may hold: it names the area's lines file DIR/TAG.LIN on every system.
constexpr bool IsTagCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

std::string HexByte(unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// Why a line (its line end taken off) holds what no board file may: a byte that is no part
// of valid UTF-8, or a control character other than the tab (C0, DEL and the C1 controls
// U+0080 to U+009F); the column counts characters from 1. Empty for a sound line.
std::string CharacterFault(std::string_view line) {
  std::size_t column = 1;
  for (std::size_t at = 0; at < line.size(); ++column) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte >= 0x80) {
      const std::size_t length = Utf8SequenceLength(line.substr(at));
      if (length == 0) return "invalid UTF-8 at column " + std::to_string(column);
      const auto second = static_cast<unsigned char>(line[at + 1]);
      if (byte == 0xC2 && second < 0xA0) {
        return "control character U+00" + HexByte(second).substr(2) + " at column " +
               std::to_string(column);
      }
      at += length;
      continue;
    }
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      return "control character " + HexByte(byte) + " at column " + std::to_string(column);
    }
    ++at;
  }
  return {};
}

// A line's fields, their quotes taken off, or why they cannot be read.
struct LineFields {
  std::vector<std::string> fields;
  std::string why;
};

// Cuts a line at its runs of blanks and tabs. A field that begins with a double quote runs to
// the next one, blanks included, and must end there; a double quote anywhere else is refused,
// as no name of a path may hold one.
LineFields SplitFields(std::string_view line) {
  LineFields split;
  std::size_t at = 0;
  while (true) {
    while (at < line.size() && IsFieldBlank(line[at])) ++at;
    if (at == line.size()) return split;
    if (line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return {{}, "a double quote is not closed"};
      if (close + 1 < line.size() && !IsFieldBlank(line[close + 1])) {
        return {{}, "a closing double quote is not followed by a blank"};
      }
      split.fields.emplace_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && !IsFieldBlank(line[at])) {
      if (line[at] == '"') return {{}, "a double quote inside a field"};
      ++at;
    }
    split.fields.emplace_back(line.substr(start, at - start));
  }
}

// Why a tag cannot name an area. Empty for a sound one.
std::string TagFault(std::string_view tag) {
  if (tag.empty()) return "the tag is empty";
  // Only a quoted tag can hold them; the why shows no tab.
  if (tag.find('\t') != std::string_view::npos) return "the tag holds a tab";
  if (tag.find(' ') != std::string_view::npos)
    return "tag \"" + std::string(tag) + "\" holds a blank";
  for (std::size_t at = 0; at < tag.size(); ++at) {
    if (IsTagCharacter(tag[at])) continue;
    const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(tag.substr(at)));
    return "tag " + std::string(tag) + " holds \"" + std::string(tag.substr(at, length)) +
           "\" (only letters, digits, _, - and .)";
  }
  if (tag.size() > kMaxTagLength) {
    return "tag " + std::string(tag) + " is longer than " + std::to_string(kMaxTagLength) +
           " characters";
  }
  // Its lines file TAG.LIN would be a device on Windows: refused on every system alike.
  if (!DosDeviceName(tag).empty()) return "tag " + std::string(tag) + " names a device";
  return {};
}

// Whether a path is taken where it stands: it begins with a drive's letter and colon, or with
// a separator (the root, or a network root's "\\").
bool StandsAlone(std::string_view path) {
  return HasDriveColon(path) || DosPathComponents(path).front().empty();
}

// A path of the board file as the run takes it: a relative one joined to the board file's
// folder by the folder's own separator (the system's where the folder has none; none after a
// drive alone), "." the folder itself; a path left as written when the folder is empty.
std::string InBoardFolder(std::string path, std::string_view folder, HostSystem system) {
  if (StandsAlone(path) || folder.empty()) return path;
  if (path == ".") return std::string(folder);
  std::string joined(folder);
  // A drive alone ("D:") names its current directory: the path follows it directly.
  const bool drive_alone = joined.size() == 2 && HasDriveColon(joined);
  if (!IsDosSeparator(joined.back()) && !drive_alone) {
    const std::size_t last = joined.find_last_of("/\\");
    const char own = system == HostSystem::Windows ? '\\' : '/';
    joined += last != std::string::npos ? joined[last] : own;
  }
  return joined + path;
}

// The area a line of fields names, or why it names none.
struct LineArea {
  std::optional<BoardArea> area;
  std::string why;
};

LineArea AreaOfFields(std::vector<std::string> fields, std::size_t line, std::string_view folder,
                      HostSystem system) {
  if (std::string why = TagFault(fields[0]); !why.empty()) return {std::nullopt, why};
  const std::string& tag = fields[0];
  if (fields.size() < 2) return {std::nullopt, "area " + tag + " names no listing"};
  if (fields.size() < 3) return {std::nullopt, "area " + tag + " names no directory"};
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].empty()) return {std::nullopt, "area " + tag + " has an empty path (\"\")"};
  }
  BoardArea area{tag, line, InBoardFolder(std::move(fields[1]), folder, system), {}};
  for (std::size_t i = 2; i < fields.size(); ++i) {
    area.directories.push_back(InBoardFolder(std::move(fields[i]), folder, system));
  }
  return {std::move(area), {}};
}

// Whether a line holds only blanks and tabs, or a comment after them.
bool HoldsNoArea(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

std::variant<std::vector<BoardArea>, BoardFault> ReadBoardFile(std::string_view text,
                                                               std::string_view folder,
                                                               HostSystem system) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<BoardArea> areas;
  std::unordered_map<std::string, std::size_t> first_use;  // tags in capitals, their areas
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::string why = CharacterFault(line); !why.empty()) return BoardFault{number, why};
    if (HoldsNoArea(line)) continue;
    LineFields split = SplitFields(line);
    if (!split.why.empty()) return BoardFault{number, split.why};
    LineArea made = AreaOfFields(std::move(split.fields), number, folder, system);
    if (!made.area) return BoardFault{number, made.why};
    const std::string& tag = made.area->tag;
    const auto [used, fresh] = first_use.emplace(InCapitals(tag), areas.size());
    if (!fresh) {
      const BoardArea& first = areas[used->second];
      std::string why =
          "tag " + tag + " is used twice (first on line " + std::to_string(first.line);
      if (first.tag != tag) why += " as " + first.tag;
      return BoardFault{number, why + ")"};
    }
    areas.push_back(std::move(*made.area));
  }
  if (areas.empty())
    return BoardFault{std::max<std::size_t>(number, 1), "the board file names no area"};
  return areas;
}

}  // namespace velto
