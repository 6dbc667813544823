#pragma once
// An archive's description (FILE_ID.DIZ, DESC.SDI) as lines a listing can hold and a terminal
// can show: the text comes from strangers, so nothing of it may reach a sysop's terminal as a
// control, start another item of the listing or run past the convention's width.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The description convention of FILE_ID.DIZ: at most 10 lines of at most 45 characters.
inline constexpr std::size_t kDescriptionLines = 10;
inline constexpr std::size_t kDescriptionWidth = 45;

// The description member's bytes as lines the listing can hold. A Ctrl-Z ends the text; CR LF,
// CR and LF end lines. Removed whole: ESC sequences (CSI; a designation such as ESC ( 0; ESC
// and one byte) and the strings OSC, DCS, SOS, PM and APC with their payload (up to BEL, ST or
// else the end), begun by ESC or by their C1 control written in UTF-8 (C2 9B, C2 9D, C2 90,
// C2 98, C2 9E, C2 9F); every other C0 and C1 control (C2 80 to C2 9F). A lone byte 128 to
// 159 is a code page 437 letter and stays. A tab becomes a blank, a comma ";" and a double
// quote "'" (either would start a new item of the listing, whose 12 columns could list another
// file). Each line is cut to kDescriptionWidth characters (code points when the cleaned text
// is valid UTF-8, else bytes: code page 437) and loses its trailing blanks; empty lines at both
// ends are dropped, at most kDescriptionLines kept.
std::vector<std::string> DescriptionLines(std::string_view bytes);

}  // namespace velto
