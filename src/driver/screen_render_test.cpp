#include "driver/screen_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/vt100_test_terminal.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

// Frames a run goes through, with a few the run never makes: every byte value, the bottom-right
// cell, the cursor beyond column 80.
std::vector<ScreenFrame> RunFrames() {
  std::vector<ScreenFrame> frames;
  ScreenModel screen;
  bool progress_shown = false;
  ShowOpeningScreen(screen, "C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
  frames.push_back(screen.Frame());
  ShowReadingIndicator(screen, progress_shown);
  frames.push_back(screen.Frame());
  for (int entry = 0; entry < 3; ++entry) {
    ShowWorkingIndicator(screen, progress_shown);
    frames.push_back(screen.Frame());
  }
  for (int byte = 0; byte < 256; ++byte) {
    screen.PlaceCursor(19 + byte / 64, 1 + byte % 64);
    screen.WriteText(std::string(1, static_cast<char>(byte)));
  }
  screen.PlaceCursor(25, 71);
  screen.WriteText("0123456789");  // the bottom-right cell, the cursor beyond column 80
  frames.push_back(screen.Frame());
  ShowCompletionMessage(screen);
  ShowFarewell(screen);
  frames.push_back(screen.Frame());
  screen.Clear();
  frames.push_back(screen.Frame());
  return frames;
}

// The terminal shows the frame's cells in view, its glyphs, and its cursor, which is in view.
void ExpectShows(const Vt100TestTerminal& terminal, const ScreenFrame& frame,
                 const ScreenView& view) {
  const int rows = std::min(view.size.rows, kScreenRows);
  const int columns = std::min(view.size.columns, kScreenColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      ASSERT_EQ(terminal.At(row, column),
                Cp437Glyph(frame.At(view.top + row - 1, view.left + column - 1)))
          << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(terminal.CursorRow(), frame.cursor_row - view.top + 1);
  EXPECT_EQ(terminal.CursorColumn(), std::min(frame.cursor_column, 80) - view.left + 1);
  EXPECT_TRUE(terminal.Autowrap());
  EXPECT_EQ(terminal.Faults(), std::vector<std::string>());
}

// Every frame drawn as the screen draws it: through the view that follows the cursor, from a
// cleared terminal whenever the view moves.
TEST(ScreenRenderTest, TerminalFollowsEveryFrameAtEverySize) {
  const TerminalSize sizes[] = {{80, 25}, {132, 50}, {80, 24}, {79, 25}, {40, 10}, {1, 1}};
  for (const TerminalSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Vt100TestTerminal terminal(size.columns, size.rows);
    terminal.Feed("\x1b[?7lstale\x1b[?7h");
    const ScreenFrame* previous = nullptr;
    ScreenView view{size};
    const std::vector<ScreenFrame> frames = RunFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const ScreenView next_view = ViewFollowingCursor(frames[i], size);
      if (next_view != view) previous = nullptr;
      view = next_view;
      terminal.Feed(RenderFrame(previous, frames[i], view));
      ExpectShows(terminal, frames[i], view);
      previous = &frames[i];
    }
  }
}

TEST(ScreenRenderTest, ASmallTerminalsWindowFollowsTheCursor) {
  const struct {
    TerminalSize size;
    int cursor_row, cursor_column;
    int want_top, want_left;
  } cases[] = {
      {{80, 25}, 25, 81, 1, 1},  // the whole model, wherever the cursor
      {{132, 50}, 17, 1, 1, 1},
      {{40, 10}, 15, 39, 6, 1},   // the working indicator: its row at the bottom
      {{40, 10}, 15, 44, 6, 5},   // the reading indicator's cursor
      {{40, 10}, 10, 1, 1, 1},    // fits from the top left
      {{40, 10}, 14, 81, 5, 41},  // beyond column 80 counts as 80
      {{80, 24}, 25, 1, 2, 1},
      {{1, 1}, 25, 80, 25, 80},
  };
  for (const auto& c : cases) {
    ScreenFrame frame;
    frame.cursor_row = c.cursor_row;
    frame.cursor_column = c.cursor_column;
    const ScreenView view = ViewFollowingCursor(frame, c.size);
    const std::string where = std::to_string(c.size.columns) + "x" + std::to_string(c.size.rows) +
                              " cursor " + std::to_string(c.cursor_row) + "," +
                              std::to_string(c.cursor_column);
    EXPECT_EQ(view.top, c.want_top) << where;
    EXPECT_EQ(view.left, c.want_left) << where;
    EXPECT_EQ(view.size, c.size);
  }
}

// A terminal that tells no size (a serial line) gets the whole model, not an empty window.
TEST(ScreenRenderTest, ATerminalThatTellsNoSizeIsDrawnAs80x25) {
  ScreenFrame frame;
  frame.At(1, 1) = 'A';
  frame.At(25, 80) = 'Z';
  frame.cursor_row = 16;
  frame.cursor_column = 1;
  for (const TerminalSize size : {TerminalSize{0, 0}, TerminalSize{0, 25}, TerminalSize{80, 0}}) {
    const ScreenView view = ViewFollowingCursor(frame, size);
    EXPECT_EQ(view, (ScreenView{{80, 25}, 1, 1}));
    Vt100TestTerminal terminal(80, 25);
    terminal.Feed(RenderFrame(nullptr, frame, view));
    ExpectShows(terminal, frame, view);
  }
}

TEST(ScreenRenderTest, AFirstFrameClearsWhatTheTerminalShowed) {
  Vt100TestTerminal terminal(80, 25);
  terminal.Feed("\x1b[?7lstale\x1b[10;10Hmore stale\x1b[?7h");
  ScreenFrame frame;
  frame.At(2, 2) = 'X';
  terminal.Feed(RenderFrame(nullptr, frame, {80, 25}));
  ExpectShows(terminal, frame, {80, 25});
}

TEST(ScreenRenderTest, OnlyChangedCellsAreSent) {
  ScreenModel screen;
  bool progress_shown = false;
  ShowOpeningScreen(screen, "C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
  ShowWorkingIndicator(screen, progress_shown);
  const ScreenFrame working = screen.Frame();
  ShowWorkingIndicator(screen, progress_shown);
  // Autowrap off and on, one cursor move, 7 blanks, the cursor back: far less than a row.
  EXPECT_LT(RenderFrame(&working, screen.Frame(), {80, 25}).size(), 40u);
  EXPECT_EQ(RenderFrame(&working, working, {80, 25}), "");
}

TEST(ScreenRenderTest, NoTerminalSizeDrawsNothing) {
  ScreenFrame frame;
  frame.At(1, 1) = 'X';
  EXPECT_EQ(RenderFrame(nullptr, frame, {0, 0}), "");
}

TEST(ScreenRenderTest, BytesOutsidePrintableAsciiAreCodePage437Glyphs) {
  const struct {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'}, {0x0D, U'\u266A'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {' ', U' '},       {'A', U'A'},       {'~', U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& test_case : cases) {
    EXPECT_EQ(Cp437Glyph(test_case.byte), test_case.glyph) << int{test_case.byte};
  }
}

// The row as a terminal of UTF-8 text shows it, by the plain reading: each valid sequence of
// several bytes one character, every other byte its glyph, blanks behind.
std::u32string RowShownAsText(const ScreenFrame& frame, int row) {
  std::string cells;
  for (int column = 1; column <= kScreenColumns; ++column) cells += frame.At(row, column);
  std::u32string shown;
  for (std::size_t at = 0; at < cells.size();) {
    const auto byte = static_cast<unsigned char>(cells[at]);
    const std::size_t length = Utf8SequenceLength(std::string_view(cells).substr(at));
    if (length < 2) {
      shown += Cp437Glyph(byte);
      ++at;
      continue;
    }
    char32_t c = byte & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (cells[at + i] & 0x3F);
    shown += c;
    at += length;
  }
  return shown + std::u32string(kScreenColumns - shown.size(), U' ');
}

void ExpectShowsAsText(const Vt100TestTerminal& terminal, const ScreenFrame& frame) {
  for (int row = 1; row <= kScreenRows; ++row) {
    std::u32string shown;
    for (int column = 1; column <= kScreenColumns; ++column) shown += terminal.At(row, column);
    ASSERT_TRUE(shown == RowShownAsText(frame, row)) << "row " << row;
  }
  EXPECT_EQ(terminal.Faults(), std::vector<std::string>());
}

// A path in Cyrillic on a console that shows text: its letters, not code page 437's glyphs of
// their bytes; the row drawn whole as it changes, the cursor behind the letters it follows.
TEST(ScreenRenderTest, AsUtf8TextCharactersOfSeveralBytesTakeOneColumnEach) {
  const std::string path = "D:\\\u0417\u0410\u0413\u0420\u0423\u0417\u041A\u0418";  // ЗАГРУЗКИ
  const ScreenView view{{80, 25}, 1, 1};
  ScreenModel screen;
  ShowOpeningScreen(screen, path, "FILES.BBS", "\u00C9T\u00C9.TXT");
  const ScreenFrame opening = screen.Frame();
  Vt100TestTerminal terminal(80, 25);
  terminal.Feed(RenderFrame(nullptr, opening, view, ScreenText::Utf8Text));
  ExpectShowsAsText(terminal, opening);
  EXPECT_TRUE(RowShownAsText(opening, 8)
                  .starts_with(U"Checking DOS Directory          - "
                               U"D:\\\u0417\u0410\u0413\u0420\u0423\u0417\u041A\u0418 "));
  // Written on behind the path, the cursor there: eight letters of two bytes stand left.
  screen.PlaceCursor(8, 60);
  screen.WriteText("x");
  const ScreenFrame written = screen.Frame();
  terminal.Feed(RenderFrame(&opening, written, view, ScreenText::Utf8Text));
  ExpectShowsAsText(terminal, written);
  EXPECT_EQ(terminal.CursorRow(), 8);
  EXPECT_EQ(terminal.CursorColumn(), 61 - 8);
  // Cleared, and drawn cell by cell again from where the cursor stood.
  screen.Clear();
  ShowCompletionMessage(screen);
  const ScreenFrame completed = screen.Frame();
  terminal.Feed(RenderFrame(&written, completed, view, ScreenText::Utf8Text));
  ExpectShowsAsText(terminal, completed);
  EXPECT_EQ(terminal.CursorColumn(), std::min(completed.cursor_column, 80));
  // As glyphs, the bytes one cell each, as before.
  Vt100TestTerminal glyphs(80, 25);
  glyphs.Feed(RenderFrame(nullptr, opening, view));
  ExpectShows(glyphs, opening, view);
}

// A character the model's wrap at 80 bytes cut: shown whole at the end of its first row, the
// bytes it left on the next row blanks, every other cell in its own column. Drawn anew when
// the next row brings the rest of a character the first row ended with.
TEST(ScreenRenderTest, AsUtf8TextACharacterCutByTheRowWrapShowsWholeWhereItBegins) {
  struct Case {
    const char* name;
    std::string text;     // written from row 8, column 1: its 80 bytes fill the row
    std::u32string row8;  // what row 8 shows, from column 77
    std::u32string row9;  // what row 9 shows, from column 1
  };
  const Case cases[] = {
      {"two bytes cut 1+1", std::string(79, 'a') + "\u042F" + "xyz", U"aaa\u042F", U" xyz "},
      {"three bytes cut 2+1", std::string(78, 'a') + "\u20AC" + "xyz", U"aa\u20AC ", U" xyz "},
      {"three bytes cut 1+2", std::string(79, 'a') + "\u20AC" + "xyz", U"aaa\u20AC", U"  xyz"},
      {"four bytes cut 3+1", std::string(77, 'a') + "\U0001F600" + "xyz", U"a\U0001F600  ",
       U" xyz "},
  };
  const ScreenView view{{80, 25}, 1, 1};
  for (const Case& c : cases) {
    ScreenModel screen;
    screen.PlaceCursor(8, 1);
    screen.WriteText(c.text.substr(0, 80));
    const ScreenFrame first_row = screen.Frame();
    Vt100TestTerminal terminal(80, 25);
    terminal.Feed(RenderFrame(nullptr, first_row, view, ScreenText::Utf8Text));
    screen.PlaceCursor(9, 1);
    screen.WriteText(c.text.substr(80));
    const ScreenFrame both_rows = screen.Frame();
    terminal.Feed(RenderFrame(&first_row, both_rows, view, ScreenText::Utf8Text));
    std::u32string row8, row9;
    for (int column = 77; column <= 80; ++column) row8 += terminal.At(8, column);
    for (int column = 1; column <= 5; ++column) row9 += terminal.At(9, column);
    EXPECT_TRUE(row8 == c.row8) << c.name;
    EXPECT_TRUE(row9 == c.row9) << c.name;
    EXPECT_EQ(terminal.Faults(), std::vector<std::string>()) << c.name;
    // Drawn at once, the same.
    Vt100TestTerminal whole(80, 25);
    whole.Feed(RenderFrame(nullptr, both_rows, view, ScreenText::Utf8Text));
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(whole.At(8, column), terminal.At(8, column)) << c.name << " column " << column;
      EXPECT_EQ(whole.At(9, column), terminal.At(9, column)) << c.name << " column " << column;
    }
  }
}

TEST(ScreenRenderTest, NoControlByteIsEverSentRaw) {
  ScreenFrame frame;
  for (int byte = 0; byte < 256; ++byte) frame.cells[byte] = static_cast<char>(byte);
  std::string glyphs;
  for (int byte = 0; byte < 256; ++byte) AppendGlyph(glyphs, static_cast<unsigned char>(byte));
  for (const char byte : glyphs) {
    const auto value = static_cast<unsigned char>(byte);
    EXPECT_FALSE(value < 0x20 || value == 0x7f) << int{value};
  }
  Vt100TestTerminal terminal(80, 25);
  terminal.Feed(RenderFrame(nullptr, frame, {80, 25}));
  ExpectShows(terminal, frame, {80, 25});
}

}  // namespace
}  // namespace velto
