#include "driver/screen_render.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/dos_names.h"

namespace velto {
namespace {

// Code page 437's glyphs for the bytes below 32: the PC shows them as pictures, not controls.
constexpr std::array<char16_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Byte 127, the house.
constexpr char16_t kDeleteGlyph = 0x2302;

// Code page 437's bytes 128 to 255.
constexpr std::array<char16_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char kEscape = '\x1b';
// A gap of unchanged cells up to this width is written over rather than jumped with a cursor
// move, which costs more bytes.
constexpr int kLongestRewrittenGap = 4;

void AppendCursorMove(std::string& out, int row, int column) {
  out += kEscape;
  out += '[';
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

// Where the terminal's cursor stands while a frame is drawn, in the terminal's own rows and
// columns; row 0 when not known.
struct TerminalCursor {
  int row = 0;
  int column = 0;
};

// The rows and columns of the model a view shows.
struct ViewArea {
  int rows;
  int columns;
  int top;
  int left;
  // The model's cell at the terminal's row and column.
  char At(const ScreenFrame& frame, int row, int column) const {
    return frame.At(top + row - 1, left + column - 1);
  }
};

// Where a frame's cursor is shown: one beyond column 80 at column 80, and never outside the
// terminal.
TerminalCursor ShownCursor(const ScreenFrame& frame, const ViewArea& area) {
  const int row = frame.cursor_row - area.top + 1;
  const int column = std::min(frame.cursor_column, kScreenColumns) - area.left + 1;
  return {std::clamp(row, 1, area.rows), std::clamp(column, 1, area.columns)};
}

// Draws the cells of one row that differ from what the terminal shows.
void RenderRow(const ScreenFrame* previous, const ScreenFrame& next, const ViewArea& area, int row,
               TerminalCursor& cursor, std::string& out) {
  for (int column = 1; column <= area.columns; ++column) {
    const char cell = area.At(next, row, column);
    const bool changed =
        previous == nullptr ? cell != ' ' : area.At(*previous, row, column) != cell;
    if (!changed) continue;
    const bool near = cursor.row == row && cursor.column <= column &&
                      column - cursor.column <= kLongestRewrittenGap;
    if (!near) {
      AppendCursorMove(out, row, column);
      cursor = {row, column};
    }
    // The gap's cells already show what the next frame holds: writing them again is harmless.
    for (; cursor.column <= column; ++cursor.column) {
      AppendGlyph(out, static_cast<unsigned char>(area.At(next, row, cursor.column)));
    }
    // With autowrap off the terminal's cursor sticks at its last column.
    if (cursor.column > area.columns) cursor = {};
  }
}

// A character the model's row wrap cut: its first bytes end one row, the rest begin the next.
struct CutCharacter {
  std::size_t first = 0;  // its bytes at the end of the row; 0 when none is cut there
  std::size_t rest = 0;   // its bytes at the start of the next row
};

// The character cut at the end of model row `row`, whose bytes together are valid UTF-8. A
// lead byte is never inside another character, so no whole character is taken for a cut one.
CutCharacter CutAtEndOf(const ScreenFrame& frame, int row) {
  if (row < 1 || row >= kScreenRows) return {};
  for (std::size_t first = 1; first <= 3; ++first) {
    std::string bytes;
    for (int column = kScreenColumns + 1 - static_cast<int>(first); column <= kScreenColumns;
         ++column) {
      bytes += frame.At(row, column);
    }
    for (int column = 1; column <= 3; ++column) bytes += frame.At(row + 1, column);
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length > first) return {first, length - first};
  }
  return {};
}

// A row in view as a terminal of UTF-8 text shows it: each valid sequence of several bytes
// one character, every other byte its glyph. A character the row wrap cut (its rest at the
// start of the next row) is shown whole where it begins, and its rest as blanks, so that
// every other cell keeps its column.
struct TextRow {
  std::string bytes;    // what the row's columns show, its own blanks behind
  int merged = 0;       // the cells that a character of several bytes took beyond its first
  bool joined = false;  // a cut character shown whole at the end, or its rest blank at the start
};

// The row in view as text, and from `before_column` on no more of it: the cells merged
// before that column are those the cursor stands to the left of its cell.
TextRow RowAsText(const ScreenFrame& frame, const ViewArea& area, int row,
                  int before_column = kScreenColumns + 1) {
  const int model_row = area.top + row - 1;
  std::string cells;
  for (int column = 1; column <= area.columns; ++column) cells += area.At(frame, row, column);
  TextRow text;
  std::size_t at = 0;
  if (area.left == 1) {
    at = std::min(CutAtEndOf(frame, model_row - 1).rest, cells.size());
    text.bytes.append(at, ' ');
    text.joined = at > 0;
  }
  const CutCharacter cut = area.left + area.columns - 1 == kScreenColumns
                               ? CutAtEndOf(frame, model_row)
                               : CutCharacter{};
  for (; at < cells.size() && static_cast<int>(at) + 1 < before_column;) {
    if (cut.first > 0 && at == cells.size() - cut.first) {
      // The cut character whole, in the column of its first byte.
      text.bytes.append(cells, at, cut.first);
      for (int column = 1; column <= static_cast<int>(cut.rest); ++column) {
        text.bytes += frame.At(model_row + 1, column);
      }
      text.merged += static_cast<int>(cut.first) - 1;
      text.joined = true;
      break;
    }
    const std::size_t length = Utf8SequenceLength(std::string_view(cells).substr(at));
    if (length > 1) {
      text.bytes.append(cells, at, length);
      text.merged += static_cast<int>(length) - 1;
      at += length;
    } else {
      AppendGlyph(text.bytes, static_cast<unsigned char>(cells[at]));
      ++at;
    }
  }
  text.bytes.append(static_cast<std::size_t>(text.merged), ' ');
  return text;
}

// Whether the row in view holds a character of several bytes, for a terminal of UTF-8 text.
bool IsTextRow(const ScreenFrame& frame, const ViewArea& area, int row, ScreenText text) {
  if (text != ScreenText::Utf8Text) return false;
  const TextRow shown = RowAsText(frame, area, row);
  return shown.merged > 0 || shown.joined;
}

// Draws a row of text whole when any cell of it changed.
void RenderTextRow(const ScreenFrame* previous, const ScreenFrame& next, const ViewArea& area,
                   int row, TerminalCursor& cursor, std::string& out) {
  bool changed = false;
  for (int column = 1; column <= area.columns && !changed; ++column) {
    const char cell = area.At(next, row, column);
    changed = previous == nullptr ? cell != ' ' : area.At(*previous, row, column) != cell;
  }
  // What the row shows of a character the wrap cut changes with the cells beside the wrap: the
  // next row's first three, the row before's last three.
  const int model_row = area.top + row - 1;
  for (int i = 0; i < 3 && !changed && previous != nullptr; ++i) {
    if (model_row < kScreenRows) {
      changed = previous->At(model_row + 1, 1 + i) != next.At(model_row + 1, 1 + i);
    }
    if (model_row > 1 && !changed) {
      changed = previous->At(model_row - 1, kScreenColumns - i) !=
                next.At(model_row - 1, kScreenColumns - i);
    }
  }
  if (!changed) return;
  AppendCursorMove(out, row, 1);
  out += RowAsText(next, area, row).bytes;
  cursor = {};  // stuck at the last column, autowrap being off
}

// The first model row (or column) shown along one axis so that `at` is the last one shown, or
// 1 when `at` fits from the start.
int FirstShown(int at, int shown) {
  return std::max(1, at - std::max(shown, 1) + 1);
}

}  // namespace

char32_t Cp437Glyph(unsigned char byte) {
  if (byte < kLowGlyphs.size()) return kLowGlyphs[byte];
  if (byte < 127) return byte;
  if (byte == 127) return kDeleteGlyph;
  return kHighGlyphs[byte - 128];
}

void AppendGlyph(std::string& out, unsigned char byte) {
  AppendUtf8(out, Cp437Glyph(byte));
}

ScreenView ViewFollowingCursor(const ScreenFrame& next, TerminalSize size) {
  // A terminal that tells no size (0 by 0, as a serial line may) is taken to be the PC's
  // screen: the whole model is drawn, rather than nothing.
  if (size.columns <= 0) size.columns = kScreenColumns;
  if (size.rows <= 0) size.rows = kScreenRows;
  return {size, FirstShown(next.cursor_row, size.rows),
          FirstShown(std::min(next.cursor_column, kScreenColumns), size.columns)};
}

std::string RenderFrame(const ScreenFrame* previous, const ScreenFrame& next,
                        const ScreenView& view, ScreenText text) {
  const int rows = std::min(view.size.rows, kScreenRows);
  const int columns = std::min(view.size.columns, kScreenColumns);
  if (rows < 1 || columns < 1) return {};
  const ViewArea area{rows, columns, std::clamp(view.top, 1, kScreenRows - rows + 1),
                      std::clamp(view.left, 1, kScreenColumns - columns + 1)};
  // The cursor stands at home after the clear, else where the previous frame's drawing left it.
  TerminalCursor cursor{1, 1};
  if (previous != nullptr) cursor = ShownCursor(*previous, area);
  // Behind characters of several bytes the terminal's column is not the cell's.
  if (previous != nullptr && IsTextRow(*previous, area, cursor.row, text)) cursor = {};
  std::string cells;
  for (int row = 1; row <= area.rows; ++row) {
    if (IsTextRow(next, area, row, text) ||
        (previous != nullptr && IsTextRow(*previous, area, row, text))) {
      RenderTextRow(previous, next, area, row, cursor, cells);
    } else {
      RenderRow(previous, next, area, row, cursor, cells);
    }
  }
  std::string out;
  if (previous == nullptr) {
    // The normal attribute, then home and clear.
    out = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J" + cells + "\x1b[?7h";
  } else if (!cells.empty()) {
    out = "\x1b[?7l" + cells + "\x1b[?7h";
  }
  TerminalCursor target = ShownCursor(next, area);
  if (IsTextRow(next, area, target.row, text)) {
    target.column -= RowAsText(next, area, target.row, target.column).merged;
  }
  if (cursor.row != target.row || cursor.column != target.column) {
    AppendCursorMove(out, target.row, target.column);
  }
  return out;
}

}  // namespace velto
