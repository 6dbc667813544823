#pragma once
// The command line as DOS hands it over, and its cut into the three paths.

#include <string>
#include <string_view>
#include <vector>

namespace velto {

struct RunData;

// DOS's command tail for these arguments: a blank, then the arguments joined by single blanks
// (nothing at all without arguments).
std::string CommandTailFromArguments(const std::vector<std::string_view>& arguments);

// The tail as the program takes it: leading blanks dropped, cut before the first CR or NUL,
// a-z in capitals.
std::string TakeCommandTail(std::string_view raw_tail);

// Cuts the tail at its first two blanks into ListingPath, ScanPath and ReportPath. Raises 5
// "Illegal function call" for fewer than two blanks and for a tail longer than DOS's 126
// characters (cutting it would change the paths).
void SplitCommandLine(std::string_view raw_tail, RunData& data);

}  // namespace velto
