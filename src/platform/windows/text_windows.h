#pragma once
// Texts at the Win32 seam: the program's bytes are UTF-8, the wide-character API's UTF-16.

#include <string>
#include <string_view>

namespace velto::windows {

// UTF-16 of UTF-8 bytes; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-8 of UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// The text with every line end a CR LF, as Windows ends lines: an LF not after a CR gets one.
std::string WithCrLf(std::string_view text);

}  // namespace velto::windows
