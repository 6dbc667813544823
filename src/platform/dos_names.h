#pragma once
// How a name on this system looks to a DOS program, and DOS's wildcard match: shared by the
// real and the in-memory file systems so both walk alike.

#include <string>
#include <string_view>

namespace velto {

// The name a DOS program is given: ASCII a-z in capitals, every byte below 32 and 127 as "?",
// nothing cut.
void NameAsGiven(std::string_view name, std::string& given);

// Whether `name` (as given) matches the DOS pattern (as given): "*" any run of characters,
// "?" any one; "*.*" matches every name, and a trailing ".*" also matches a name without a dot.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace velto
