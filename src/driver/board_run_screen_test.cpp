// What a board run shows on the twin's terminal, areas one after another or at once: the
// board's opening screen, the progress row as the last area left it, the closing messages.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/run.h"
#include "driver/vt100_test_terminal.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

// The terminal's row as text, its blanks behind kept.
std::string TerminalRow(const Vt100TestTerminal& terminal, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) {
    text += static_cast<char>(terminal.At(row, column));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(BoardRunScreenTest, TheBoardsScreenUpToTheFinalClear) {
  for (const bool places : {false, true}) {
    SCOPED_TRACE(testing::Message() << "places " << places);
    MemoryPlatform memory;
    memory.file_system.AddDirectory("HOME\\SYSOP");
    memory.file_system.AddFile("BOARD\\BOARD.TXT",
                               "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n"
                               "Games  LISTS\\GAMES.BBS  C:\\FILES\\GAMES  C:\\CDROM\\GAMES\r\n");
    memory.file_system.AddFile("BOARD\\LISTS\\DOORS.BBS", "TRIVIA.ZIP   5  Trivia door\r\n");
    memory.file_system.AddFile("BOARD\\LISTS\\GAMES.BBS", "TETRIS.ZIP   5  Blocks\r\n");
    memory.file_system.AddFile("FILES\\DOORS\\TRIVIA.ZIP", "12345");
    memory.file_system.AddFile("FILES\\DOORS\\NEWDOOR.ZIP", "new");
    memory.file_system.AddFile("FILES\\GAMES\\TETRIS.ZIP", "12345");
    memory.file_system.AddFile("CDROM\\GAMES\\CHESS.ZIP", "chess");
    memory.file_system.SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    Platform platform = memory.platform();
    if (!places) platform.places = nullptr;
    RunOptions options;
    options.areas = "C:\\BOARD\\BOARD.TXT";
    ASSERT_EQ(RunVelto(platform, " new.txt", options), 0) << memory.console.StandardError();

    // Everything drawn before the final clear, which draws a blank screen from scratch.
    const std::string drawn = memory.console.Terminal();
    const std::size_t final_clear = drawn.rfind("\x1b[2J");
    ASSERT_NE(final_clear, std::string::npos);
    Vt100TestTerminal terminal(80, 25);
    terminal.Feed(drawn.substr(0, final_clear));
    EXPECT_EQ(TerminalRow(terminal, 1), std::string(18, ' ') + "Trovant To RBBS Files Directory");
    EXPECT_EQ(TerminalRow(terminal, 8), "Board Areas                     - C:\\BOARD\\BOARD.TXT");
    EXPECT_EQ(TerminalRow(terminal, 9), "Output File                     - NEW.TXT");
    EXPECT_EQ(TerminalRow(terminal, 10), "");
    EXPECT_EQ(TerminalRow(terminal, 13),
              "Area 2 of 2 - Games                     Areas Done 2 - Files 4");
    EXPECT_EQ(TerminalRow(terminal, 15), std::string(31, ' ') + "Work Completed");
    EXPECT_EQ(TerminalRow(terminal, 18), "Thank You For Using VELTO");
    EXPECT_EQ(drawn.find("Checking DOS Directory"), std::string::npos);
    EXPECT_EQ(memory.console.StandardOutput(), "");
  }
}

}  // namespace
}  // namespace velto
