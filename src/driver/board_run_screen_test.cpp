// What a board run shows on the twin's terminal, areas one after another or at once: the
// board's opening screen, the progress row as the last area left it, the closing messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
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

// The run's clock for its screen, 50 ms on at every reading: every progress the run tells is
// due to be drawn.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(FakeClock& clock) : clock_(clock) {}
  LocalMoment LocalNow() override { return clock_.LocalNow(); }
  std::uint64_t MonotonicNanoseconds() override {
    clock_.Advance(50'000'000);
    return clock_.MonotonicNanoseconds();
  }
  std::int64_t SecondsNow() override { return clock_.SecondsNow(); }
  void Sleep(std::uint64_t nanoseconds) override { clock_.Sleep(nanoseconds); }

 private:
  FakeClock& clock_;
};

// Areas on a thread of their own that are done before the run's thread asks for them still
// move the progress row, one area at a time.
TEST(BoardRunScreenTest, AreasDoneAtOnceMoveTheProgressRowOneByOne) {
  MemoryPlatform memory;
  memory.file_system.AddDirectory("HOME\\SYSOP");
  std::string board;
  for (int area = 1; area <= 6; ++area) {
    const std::string tag = "AREA" + std::to_string(area);
    board += tag + "  LISTS\\FILES.BBS  C:\\FILES\\" + tag + "\r\n";
    memory.file_system.AddFile("FILES\\" + tag + "\\NEW.ZIP", "new");
  }
  memory.file_system.AddFile("BOARD\\BOARD.TXT", board);
  memory.file_system.AddFile("BOARD\\LISTS\\FILES.BBS", "OLD.ZIP   5  Old\r\n");
  memory.file_system.SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
  SteppingClock clock(memory.clock);
  Platform platform{memory.file_system, clock,           memory.console, memory.printer,
                    memory.lines_file,  memory.archives, &memory.places};
  RunOptions options;
  options.areas = "C:\\BOARD\\BOARD.TXT";
  options.jobs = 1;
  ASSERT_EQ(RunVelto(platform, " new.txt", options), 0) << memory.console.StandardError();
  // Row 13 after each frame drawn: each frame turns autowrap off first.
  const std::string drawn = memory.console.Terminal();
  Vt100TestTerminal terminal(80, 25);
  std::set<std::string> rows;
  for (std::size_t at = 0; at < drawn.size();) {
    const std::size_t next = drawn.find("\x1b[?7l", at + 1);
    terminal.Feed(drawn.substr(at, next == std::string::npos ? next : next - at));
    rows.insert(TerminalRow(terminal, 13));
    at = next;
  }
  // Which area was begun last and how many files were walked depend on how far the area's
  // thread has gone; the areas done are those taken in order.
  for (int done = 1; done <= 6; ++done) {
    const std::string counts = "Areas Done " + std::to_string(done) + " - Files ";
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                            [&](const std::string& row) {
                              return row.size() > 40 && row.compare(40, counts.size(), counts) == 0;
                            }))
        << "areas done " << done;
  }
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
