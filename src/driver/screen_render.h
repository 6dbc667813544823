#pragma once
// Draws the screen model on a VT100/ANSI terminal: the bytes that turn the picture a terminal
// shows into the next one, worked out without a terminal.

#include <string>

#include "driver/screen_model.h"
#include "platform/console.h"

namespace velto {

// The Unicode character the PC shows for a screen byte (code page 437): 32 to 126 are
// themselves, the other bytes their glyphs (0 a blank), so no control byte reaches a terminal.
char32_t Cp437Glyph(unsigned char byte);

// Appends the UTF-8 form of a screen byte's glyph.
void AppendGlyph(std::string& out, unsigned char byte);

// The bytes that bring a terminal of `size` showing `previous` (as an earlier call drew it at
// the same size, cursor included) to `next`: the changed cells, then the cursor on next's
// cursor (one beyond column 80 shown at 80). `previous` null: what the terminal shows is
// unknown, and it is cleared first. Only the cells that fit are drawn, with autowrap off, so
// the terminal never wraps or scrolls. Empty when nothing changed.
std::string RenderFrame(const ScreenFrame* previous, const ScreenFrame& next, TerminalSize size);

}  // namespace velto
