#include "driver/screen_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/vt100_test_terminal.h"

namespace velto {
namespace {

// Frames a run goes through, with a few the run never makes: every byte value, the bottom-right
// cell, the cursor beyond column 80.
std::vector<ScreenFrame> RunFrames() {
  std::vector<ScreenFrame> frames;
  ScreenModel screen;
  bool progress_flag = false;
  ShowOpeningScreen(screen, "C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
  frames.push_back(screen.Frame());
  ShowReadingIndicator(screen, progress_flag);
  frames.push_back(screen.Frame());
  for (int entry = 0; entry < 3; ++entry) {
    ShowWorkingIndicator(screen, progress_flag);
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

// The terminal shows the frame's cells that fit, its glyphs, and its cursor.
void ExpectShows(const Vt100TestTerminal& terminal, const ScreenFrame& frame, TerminalSize size) {
  const int rows = std::min(size.rows, kScreenRows);
  const int columns = std::min(size.columns, kScreenColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      ASSERT_EQ(terminal.At(row, column), Cp437Glyph(frame.At(row, column)))
          << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(terminal.CursorRow(), std::min(frame.cursor_row, rows));
  EXPECT_EQ(terminal.CursorColumn(), std::min({frame.cursor_column, 80, columns}));
  EXPECT_TRUE(terminal.Autowrap());
  EXPECT_EQ(terminal.Faults(), std::vector<std::string>());
}

TEST(ScreenRenderTest, TerminalFollowsEveryFrameAtEverySize) {
  const TerminalSize sizes[] = {{80, 25}, {132, 50}, {80, 24}, {79, 25}, {40, 10}, {1, 1}};
  for (const TerminalSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Vt100TestTerminal terminal(size.columns, size.rows);
    terminal.Feed("\x1b[?7lstale\x1b[?7h");
    const ScreenFrame* previous = nullptr;
    const std::vector<ScreenFrame> frames = RunFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      terminal.Feed(RenderFrame(previous, frames[i], size));
      ExpectShows(terminal, frames[i], size);
      previous = &frames[i];
    }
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
  bool progress_flag = false;
  ShowOpeningScreen(screen, "C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
  ShowWorkingIndicator(screen, progress_flag);
  const ScreenFrame working = screen.Frame();
  ShowWorkingIndicator(screen, progress_flag);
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
