#pragma once
// The one form of every line this program writes on standard error: its name, then what it
// has to say ("velto: /srv/bbs/lists/NOSUCH.BBS: listing not found").

#include <string>
#include <string_view>

namespace velto {

// What every line begins with: the program's name.
inline constexpr std::string_view kProgramLineStart = "velto: ";

// "velto: TEXT" and the line end: the line standard error gets for `text`.
inline std::string ProgramLine(std::string_view text) {
  std::string line(kProgramLineStart);
  line += text;
  line += '\n';
  return line;
}

// The line `line` (made by ProgramLine) with a board area's tag after the program's name
// ("velto: GAMES: ..."): an area's lines on standard error tell which area they are of.
inline std::string TaggedLine(std::string_view tag, std::string_view line) {
  const std::string text(line.substr(0, line.size() - 1));  // without its line end
  std::string tagged(tag);
  tagged += ": ";
  tagged += text.starts_with(kProgramLineStart) ? text.substr(kProgramLineStart.size()) : text;
  return ProgramLine(tagged);
}

}  // namespace velto
