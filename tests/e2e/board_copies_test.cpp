// --duplicates and --future in a whole-board run of the real binary: the copies across areas
// and their directories, and the files dated in the future, in the board block after its
// failed areas, each line with its area's tag in front; a failed area's files in neither.

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velto::e2e {
namespace {

const std::string kRule = std::string(80, '-') + "\r\n";

class BoardCopiesTest : public E2eTest {
 protected:
  void SetUp() override {
    WriteFile(At("lists/DOORS.BBS"), "TRIVIA.ZIP   6  Trivia door\r\n");
    WriteFile(At("lists/GAMES.BBS"), "CHESS.ZIP  Chess\r\n");
    WriteFile(At("files/doors/DOOM.ZIP"), "doom bytes 1");
    WriteFile(At("files/doors/TRIVIA.ZIP"), "trivia");
    WriteFile(At("files/games/DOOM2.ZIP"), "doom bytes 1");
    WriteFile(At("files/games/PONG.ZIP"), "pong bytes 1");
    WriteFile(At("cdrom/games/CHESS.ZIP"), "trivia");
    WriteFile(At("cdrom/games/FUTURE.ZIP"), "dated a century ahead");
    WriteFile(At("files/utils/DOOM.ZIP"), "doom bytes 1");
    WriteFile(At("files/broken/DOOM.ZIP"), "doom bytes 1");
    ASSERT_EQ(
        RunProgram(
            {"/usr/bin/touch", "-d", "2150-06-01 10:00:00 UTC", At("cdrom/games/FUTURE.ZIP")}, {})
            .exit_code,
        0);
    WriteFile(At("BOARD.TXT"),
              "DOORS lists/DOORS.BBS files/doors\n"
              "GAMES lists/GAMES.BBS files/games cdrom/games\n"
              "BROKEN lists/NONE.BBS files/broken\n"
              "UTILS lists/DOORS.BBS files/utils\n");
  }
};

TEST_F(BoardCopiesTest, CopiesAcrossAreasAndTheFutureInTheBoardBlock) {
  const RunResult run =
      RunVelto({"--duplicates", "--future", "--areas", "BOARD.TXT", "NEW.TXT"}, temp_.path());
  EXPECT_EQ(run.exit_code, 53) << run.err;  // the broken area's listing: file not found
  const std::string report = ReadFile(At("NEW.TXT"));
  const std::string board = report.substr(report.rfind("Board Areas"));
  const std::string failed = "BROKEN          File not found (53)\r\n";
  const std::string expected =
      failed + kRule + "The Following Files Hold The Same Bytes As Another File\r\n" + kRule +
      "DOORS           DOOM.ZIP              12\r\n"
      "GAMES           DOOM2.ZIP             12  same as DOORS DOOM.ZIP\r\n"
      "UTILS           DOOM.ZIP              12  same as DOORS DOOM.ZIP\r\n"
      "DOORS           TRIVIA.ZIP             6\r\n"
      "GAMES           CHESS.ZIP              6  same as DOORS TRIVIA.ZIP\r\n" +
      kRule + "The Following Files Are Dated In The Future\r\n" + kRule +
      "GAMES           FUTURE.ZIP            21  12/31/07  11:59p  \r\n" + kRule +
      "Report Completed - ";
  const std::size_t at = board.find(failed);
  ASSERT_NE(at, std::string::npos) << Visible(board);
  EXPECT_EQ(Visible(board.substr(at, expected.size())), Visible(expected));
  // An area's own blocks hold no such section.
  EXPECT_EQ(report.find("Same Bytes"), report.rfind("Same Bytes"));
  EXPECT_EQ(run.err.find("copies"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velto::e2e
