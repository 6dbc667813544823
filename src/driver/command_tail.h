#pragma once
// The command line as DOS hands it over, and its cut into the three paths.

#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The three arguments, in capitals, as the run uses, shows and writes them.
struct CommandPaths {
  std::string listing;  // the files-directory listing
  std::string scan;     // the directory to check
  std::string report;   // the report file
};

// DOS's command tail for these arguments: a blank, then the arguments joined by single blanks
// (nothing at all without arguments).
std::string CommandTailFromArguments(const std::vector<std::string_view>& arguments);

// The tail as the program takes it: leading blanks dropped, cut before the first CR or NUL,
// a-z in capitals.
std::string TakeCommandTail(std::string_view raw_tail);

// Cuts the tail as taken at its first two blanks: the listing before the first, the directory
// between them, the report all the rest. Raises 5 "Illegal function call" for fewer than two
// blanks and for a tail longer than DOS's 126 characters (cutting it would change the paths).
CommandPaths SplitCommandLine(std::string_view raw_tail);

}  // namespace velto
