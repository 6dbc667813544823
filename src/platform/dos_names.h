#pragma once
// How a name on this system looks to a DOS program, and DOS's wildcard match: shared by the
// real and the in-memory file systems so both walk alike.

#include <string>
#include <string_view>

namespace velto {

// The name a DOS program is given: ASCII a-z in capitals; every control character as "?", one
// per character: the bytes below 32 and 127, the C1 controls U+0080 to U+009F written in
// UTF-8 (two bytes, one "?"), and the bytes 128 to 159 that are no part of valid UTF-8. Other
// bytes are kept; nothing is cut.
void NameAsGiven(std::string_view name, std::string& given);

// Whether `name` (as given) matches the DOS pattern (as given): "*" any run of characters,
// "?" any one; "*.*" matches every name, and a trailing ".*" also matches a name without a dot.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace velto
