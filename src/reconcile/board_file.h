#pragma once
// The board file of a whole-board run: one file area per line, its tag, its listing and the
// directories the listing describes.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host_system.h"

namespace velto {

// One area as the board file names it.
struct BoardArea {
  std::string tag;                       // as spelled in the board file
  std::size_t line = 0;                  // its line in the board file, from 1
  std::string listing;                   // as written, quotes taken off; a relative one is
                                         // joined to the board file's folder
  std::vector<std::string> directories;  // one or more, in the order written, joined the same
};

// A line that breaks the board file's rules: its number (from 1) and why, for the line
// "BOARD:LINE: why" on standard error.
struct BoardFault {
  std::size_t line = 0;
  std::string why;
};

// The board file's text read into its areas, in the order written, or the first fault.
// `folder` is the board file's own folder as a path of the run (the join of a relative path).
std::variant<std::vector<BoardArea>, BoardFault> ReadBoardFile(std::string_view text,
                                                               std::string_view folder,
                                                               HostSystem system);

}  // namespace velto
