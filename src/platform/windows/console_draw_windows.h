#pragma once
// The renderer's VT bytes carried out through the console API: CSI row;column H (place the
// cursor), CSI 2 J (clear), CSI m (the normal attribute), CSI ? 7 l and h (autowrap off and
// on); the text between them is UTF-8, written as UTF-16.

#include <string_view>

namespace velto::windows {

// Draws `bytes` on the console screen buffer `console_output` (a HANDLE, CONOUT$).
void DrawThroughConsoleApi(void* console_output, std::string_view bytes);

}  // namespace velto::windows
