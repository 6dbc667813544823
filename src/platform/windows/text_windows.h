#pragma once
// Texts at the Win32 seam: the program's bytes are UTF-8, the wide-character API's UTF-16.

#include <string>
#include <string_view>

namespace velto::windows {

// UTF-16 of UTF-8 bytes; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-8 of UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// Whether a handle is a console's (GetConsoleMode succeeds on it): its text is written as
// characters, not bytes.
bool IsConsole(void* handle);

// Writes UTF-8 bytes to a console as the characters they are (WriteConsoleW), whatever the
// console's code page, so that a name of any script reads as typed and not as the code page's
// glyphs of its bytes. False when the console took nothing more before the end.
bool WriteConsoleText(void* console, std::string_view utf8);

// The text with every line end a CR LF, as Windows ends lines: an LF not after a CR gets one.
std::string WithCrLf(std::string_view text);

}  // namespace velto::windows
