#pragma once
// The command line as DOS hands it over, and its cut into the three paths.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The three paths as typed: a lookup tries them first; what the screen and the report show is
// derived from them: capitals, control characters as "?".
struct CommandPaths {
  std::string listing;  // the files-directory listing
  std::string scan;     // the directory to check
  std::string report;   // the report file
};

// DOS's tail holds at most 127 bytes with its closing CR.
inline constexpr std::size_t kMaxCommandTail = 126;

// DOS's command tail for these arguments: a blank, then the arguments joined by single blanks
// (nothing at all without arguments).
std::string CommandTailFromArguments(const std::vector<std::string_view>& arguments);

// The tail as the program takes it: leading blanks dropped, cut before the first CR or NUL,
// a-z in capitals.
std::string TakeCommandTail(std::string_view raw_tail);
// The same without the capitals: the names as typed, which a lookup tries first.
std::string TypedCommandTail(std::string_view raw_tail);

// Why a tail cannot be cut into the three paths: longer than DOS's 126 characters (cutting it
// would change the paths), fewer than two blanks once taken, or a report whose last component
// holds " -" (an option typed after the three arguments, which would name the report).
enum class TailFault : std::uint8_t { None, TooLong, TooFewBlanks, OptionAfterArguments };

// The first fault of the tail, longer first; None for a tail that SplitCommandLine cuts.
TailFault FindTailFault(std::string_view raw_tail);

// Cuts the tail as taken at its first two blanks: the listing before the first, the directory
// between them, the report all the rest. Raises RunError::IllegalFunctionCall for a tail
// with a fault (FindTailFault).
CommandPaths SplitCommandLine(std::string_view raw_tail);

}  // namespace velto
