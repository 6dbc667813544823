// The board file's reader under any text: sound areas in the order written, or one fault on a
// line the text has; a comment line put in front moves every line by one and changes nothing
// else; CR LF line ends read as LF ones.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <variant>

#include "checks.h"
#include "platform/dos_names.h"
#include "property.h"
#include "reconcile/board_file.h"

namespace velto::fuzz {
namespace {

constexpr std::string_view kFolder = "/srv/bbs";

using BoardRead = std::variant<std::vector<BoardArea>, BoardFault>;

bool IsTagCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// Whether a field the reader gave holds what no field may: a double quote, a control
// character other than the tab, or bytes that are no UTF-8.
bool HoldsRefused(std::string_view field) {
  if (!IsValidUtf8(field)) return true;
  return std::any_of(field.begin(), field.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '"' || (byte < 0x20 && c != '\t') || byte == 0x7F;
  });
}

void CheckAreas(std::string_view bytes, const std::vector<BoardArea>& areas) {
  const auto about = [&](const char* what) {
    return [&, what] { return std::string(what) + " for " + Printable(bytes); };
  };
  RequireThat(!areas.empty(), about("no area and no fault"));
  const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  std::unordered_set<std::string> tags;
  std::size_t previous = 0;
  for (const BoardArea& area : areas) {
    RequireThat(area.line > previous && area.line <= lines + 1, about("an area's line"));
    previous = area.line;
    RequireThat(!area.tag.empty() && area.tag.size() <= 15 &&
                    std::all_of(area.tag.begin(), area.tag.end(), IsTagCharacter),
                about("a tag breaks its rule"));
    RequireThat(tags.insert(InCapitals(area.tag)).second, about("a tag used twice"));
    RequireThat(!area.directories.empty(), about("an area without a directory"));
    RequireThat(!area.listing.empty() && !HoldsRefused(area.listing),
                about("a listing holds what none may"));
    for (const std::string& directory : area.directories) {
      RequireThat(!directory.empty() && !HoldsRefused(directory),
                  about("a directory holds what none may"));
    }
  }
}

// The read of the text with a comment line put in front: every line one further on.
void CheckShifted(std::string_view bytes, const BoardRead& read) {
  // The mark belongs before the comment; an empty text names no area on its line 1 either way.
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.empty()) return;
  const BoardRead shifted =
      ReadBoardFile("# a comment\n" + std::string(bytes), kFolder, HostSystem::Posix);
  const auto about = [&] { return "a comment in front changes the read of " + Printable(bytes); };
  RequireThat(read.index() == shifted.index(), about);
  if (const auto* fault = std::get_if<BoardFault>(&read)) {
    const auto& moved = std::get<BoardFault>(shifted);
    // A fault that names a first use's line names it one further on too.
    RequireThat(moved.line == fault->line + 1, about);
    return;
  }
  const auto& areas = std::get<std::vector<BoardArea>>(read);
  const auto& moved = std::get<std::vector<BoardArea>>(shifted);
  RequireThat(areas.size() == moved.size(), about);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    RequireThat(moved[i].line == areas[i].line + 1 && moved[i].tag == areas[i].tag &&
                    moved[i].listing == areas[i].listing &&
                    moved[i].directories == areas[i].directories,
                about);
  }
}

// The text's LF line ends as CR LF ones (where no CR stands before one already) read alike.
void CheckCrLf(std::string_view bytes, const BoardRead& read) {
  if (bytes.find('\r') != std::string_view::npos) return;
  std::string crlf;
  for (const char c : bytes) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const BoardRead again = ReadBoardFile(crlf, kFolder, HostSystem::Posix);
  const auto about = [&] { return "CR LF line ends change the read of " + Printable(bytes); };
  RequireThat(read.index() == again.index(), about);
  if (const auto* fault = std::get_if<BoardFault>(&read)) {
    RequireThat(std::get<BoardFault>(again).line == fault->line, about);
    return;
  }
  const auto& areas = std::get<std::vector<BoardArea>>(read);
  const auto& crlf_areas = std::get<std::vector<BoardArea>>(again);
  RequireThat(areas.size() == crlf_areas.size(), about);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    RequireThat(areas[i].listing == crlf_areas[i].listing &&
                    areas[i].directories == crlf_areas[i].directories,
                about);
  }
}

}  // namespace

void CheckBoardFile(std::string_view bytes) {
  const BoardRead read = ReadBoardFile(bytes, kFolder, HostSystem::Posix);
  if (const auto* fault = std::get_if<BoardFault>(&read)) {
    const std::size_t lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    RequireThat(fault->line >= 1 && fault->line <= lines + 1,
                [&] { return "a fault's line beyond the text for " + Printable(bytes); });
    RequireThat(!fault->why.empty() && IsValidUtf8(fault->why) &&
                    std::none_of(fault->why.begin(), fault->why.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                [&] { return "a fault's why is no plain line for " + Printable(bytes); });
  } else {
    CheckAreas(bytes, std::get<std::vector<BoardArea>>(read));
  }
  CheckShifted(bytes, read);
  CheckCrLf(bytes, read);
}

}  // namespace velto::fuzz
