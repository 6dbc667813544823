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

// What a terminal shows of the 80x25 model: its size, and the model's row and column at its
// top left. A terminal of 80x25 or more shows the whole model from row 1, column 1; a smaller
// one a window onto it.
struct ScreenView {
  TerminalSize size;
  int top = 1;
  int left = 1;
  bool operator==(const ScreenView&) const = default;
};

// The view of a terminal of `size` on `next` that follows its cursor: the cursor in view, and
// as much as fits of the rows above it and the columns left of it, where the text just
// written stands (the row being written, a failure report and the key prompt below it). A
// size of 0 (a terminal that tells none) counts as 80 columns or 25 rows.
ScreenView ViewFollowingCursor(const ScreenFrame& next, TerminalSize size);

// The bytes that bring a terminal showing `previous` through `view` (as an earlier call drew
// it with the same view, cursor included) to `next`: the changed cells, then the cursor on
// next's cursor (one beyond column 80 shown at 80). `previous` null: what the terminal shows
// is unknown, and it is cleared first. Only the cells in view are drawn, with autowrap off,
// so the terminal never wraps or scrolls. Empty when nothing changed.
//
// As Utf8Text, a row in view that holds characters of several bytes in valid UTF-8 (a path
// in Cyrillic) shows each in one column, the rest of the row moved left and blanks behind
// it, and is drawn whole whenever a cell of it changes; the cursor stands behind the
// characters it follows. A character the wrap at 80 bytes cut shows whole in the column of its
// first byte, and the bytes it left at the next row's start as blanks.
std::string RenderFrame(const ScreenFrame* previous, const ScreenFrame& next,
                        const ScreenView& view, ScreenText text = ScreenText::Cp437Glyphs);

}  // namespace velto
