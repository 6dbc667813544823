#pragma once
// How a name on this system looks to a DOS program, DOS's wildcard match and its attribute
// filter: shared by the real and the in-memory file systems so both walk alike.

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// ASCII a-z as A-Z, every other byte as it is: DOS's capitals, for names, paths and the
// command line alike.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// ASCII A-Z as a-z, every other byte as it is: the other spelling a lookup ignoring case tries.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two names are equal once both are in ASCII capitals.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// The name a DOS program is given: ASCII a-z in capitals; every control character as "?", one
// per character: the bytes below 32 and 127, the C1 controls U+0080 to U+009F written in
// UTF-8 (two bytes, one "?"), and the bytes 128 to 159 that are no part of valid UTF-8. Other
// bytes are kept; nothing is cut.
std::string NameAsGiven(std::string_view name);

// Whether `name` (as given) matches the DOS pattern (as given): "*" any run of characters,
// "?" any one; "*.*" matches every name, and a trailing ".*" also matches a name without a dot.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// A name beginning with "." is hidden, as dot-files are on Unix.
bool IsHiddenName(std::string_view name);

// DOS's search attribute filter: an entry is found only when each of its hidden, system and
// directory bits is asked for (0 asks for ordinary files only; read-only and archive never
// keep an entry out).
bool MatchesSearchAttribute(std::uint8_t attributes, std::uint16_t search);

}  // namespace velto
