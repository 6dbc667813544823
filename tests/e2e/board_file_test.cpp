// A board file that breaks its rules stops the board run before any area is checked: one line
// on standard error, BOARD:LINE: why, the status of a refused command line, and nothing
// written, neither to a report that exists nor by making one that does not.

#include <string>
#include <string_view>

#include "e2e_support.h"

namespace velto::e2e {
namespace {

class BoardFileTest : public E2eTest {};

struct BadBoardCase {
  const char* name;
  std::string bad_lines;  // after a comment and one sound area, lines 1 and 2
  int line;
  std::string why;
};

const BadBoardCase kBadBoardCases[] = {
    {"a tag used twice, ignoring case", "DOORS files.bbs area\nGood files.bbs area\n", 4,
     "tag Good is used twice (first on line 2 as GOOD)"},
    {"a tag of 16 characters", "ABCDEFGHIJKLMNOP files.bbs area\n", 3,
     "tag ABCDEFGHIJKLMNOP is longer than 15 characters"},
    {"a tag with another character", "NEW! files.bbs area\n", 3,
     "tag NEW! holds \"!\" (only letters, digits, _, - and .)"},
    {"a quoted tag with a blank", "\"MY AREA\" files.bbs area\n", 3,
     "tag \"MY AREA\" holds a blank"},
    {"a tag without its listing", "\n\nUPLOADS\n", 5, "area UPLOADS names no listing"},
    {"a listing without a directory", "UPLOADS files.bbs   \n", 3,
     "area UPLOADS names no directory"},
    {"an empty quoted path", "UPLOADS files.bbs \"\"\n", 3,
     "area UPLOADS has an empty path (\"\")"},
    {"a quote not closed", "UPLOADS \"files.bbs area\n", 3, "a double quote is not closed"},
    {"a quote inside a field", "UPLOADS files\"x\".bbs area\n", 3, "a double quote inside a field"},
    {"text after a closing quote", "UPLOADS \"files.bbs\"x area\n", 3,
     "a closing double quote is not followed by a blank"},
    {"a control character", "UPLOADS files.bbs area\x1b[2J\n", 3,
     "control character 0x1b at column 23"},
    {"a CR alone", "UPLOADS files.bbs\rarea\n", 3, "control character 0x0d at column 18"},
    {"invalid UTF-8", "UPLOADS caf\xe9.bbs area\n", 3, "invalid UTF-8 at column 12"},
    {"a tag that is a device name", "nul files.bbs area\n", 3, "tag nul names a device"},
};

// The board every case writes its bad lines after: a comment, then an area that could be
// checked, so that any block in the report would show that the run went on.
std::string BoardWith(std::string_view bad_lines) {
  return "# tag  listing    directories\r\nGOOD   files.bbs  area\r\n" + std::string(bad_lines);
}

TEST_F(BoardFileTest, EachRuleBrokenStopsTheRunWithNothingWritten) {
  WriteFile(At("area/ONE.ZIP"), "one");
  WriteFile(At("area/NEW.ZIP"), "new");
  WriteFile(At("files.bbs"), "ONE.ZIP        3  05-15-90\r\n");
  WriteFile(At("old.txt"), "AN EARLIER REPORT\r\n");
  for (const BadBoardCase& c : kBadBoardCases) {
    SCOPED_TRACE(c.name);
    WriteFile(At("BOARD.TXT"), BoardWith(c.bad_lines));
    const auto before = SnapshotTree(temp_.path());
    // A report that exists keeps its bytes; one that does not is not made.
    for (const char* report : {"old.txt", "new.txt"}) {
      const RunResult run = RunVelto({"--areas", "BOARD.TXT", report}, temp_.path());
      EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
      EXPECT_EQ(run.err, "velto: BOARD.TXT:" + std::to_string(c.line) + ": " + c.why + "\n");
      EXPECT_EQ(SnapshotTree(temp_.path()), before) << report;
    }
  }
}

// Line numbers count the board file's lines as written: a byte order mark and CR LF line ends
// are no lines of their own.
TEST_F(BoardFileTest, AFaultsLineCountsTheLinesAsWritten) {
  WriteFile(At("area/ONE.ZIP"), "one");
  WriteFile(At("files.bbs"), "ONE.ZIP        3  05-15-90\r\n");
  WriteFile(At("lists/BOARD.TXT"), "\xEF\xBB\xBFGOOD ../files.bbs ../area\r\n\r\n  # c\r\nBAD\r\n");
  const auto before = SnapshotTree(temp_.path());
  const RunResult run = RunVelto({"--areas", At("lists/BOARD.TXT"), "new.txt"}, temp_.path());
  EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
  EXPECT_EQ(run.err, "velto: " + At("lists/BOARD.TXT") + ":4: area BAD names no listing\n");
  EXPECT_EQ(SnapshotTree(temp_.path()), before);
}

// A board file of comments and empty lines alone names no area: a mistake, not a night with
// nothing to check.
TEST_F(BoardFileTest, ABoardFileWithoutAreasIsRefused) {
  WriteFile(At("BOARD.TXT"), "# every area moved to the new board\n\n");
  const auto before = SnapshotTree(temp_.path());
  const RunResult run = RunVelto({"--areas", "BOARD.TXT", "new.txt"}, temp_.path());
  EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
  EXPECT_EQ(run.err, "velto: BOARD.TXT:2: the board file names no area\n");
  EXPECT_EQ(SnapshotTree(temp_.path()), before);
}

}  // namespace
}  // namespace velto::e2e
