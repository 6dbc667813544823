#pragma once
// The one form of every line this program writes on standard error: its name, then what it
// has to say ("velto: /srv/bbs/lists/NOSUCH.BBS: listing not found").

#include <string>
#include <string_view>

namespace velto {

// "velto: TEXT" and the line end: the line standard error gets for `text`.
inline std::string ProgramLine(std::string_view text) {
  std::string line = "velto: ";
  line += text;
  line += '\n';
  return line;
}

}  // namespace velto
