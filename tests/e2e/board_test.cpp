// Whole-board runs of the real binary: the report is the single runs' blocks in the board
// file's order and the board block; a failed area costs that area alone.

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "report.h"

namespace velto::e2e {
namespace {

const std::string kRule = std::string(80, '-') + "\r\n";

// Three areas under the test's directory: DOORS and UTILS share a listing, GAMES lies on two
// directories; the listings outside the directories they describe.
class BoardTest : public E2eTest {
 protected:
  void SetUp() override {
    WriteFile(At("lists/DOORS.BBS"), "TRIVIA.ZIP   6  Trivia door\r\nGONE.ZIP  Gone\r\n");
    WriteFile(At("lists/GAMES.BBS"), "TETRIS.ZIP  6  Blocks\r\nCHESS.ZIP  Chess\r\nPONG.ZIP\r\n");
    WriteFile(At("files/doors/TRIVIA.ZIP"), "trivia");
    WriteFile(At("files/doors/NEWDOOR.ZIP"), "new");
    WriteFile(At("files/games/TETRIS.ZIP"), "tetris");
    WriteFile(At("files/games/UPLOAD.ZIP"), "up");
    WriteFile(At("cdrom/games/CHESS.ZIP"), "chess");
    WriteFile(At("files/utils/PKZIP.EXE"), "zip");
    WriteBoard({"DOORS " + At("lists/DOORS.BBS") + " " + At("files/doors"),
                "GAMES lists/GAMES.BBS " + At("files/games") + " cdrom/games",
                "UTILS " + At("lists/DOORS.BBS") + " files/utils"});
  }

  void WriteBoard(const std::vector<std::string>& lines) {
    std::string text = "# tag  listing  directories\n";
    for (const std::string& line : lines) text += line + "\n";
    WriteFile(At("BOARD.TXT"), text);
  }
  // The board run, started in the test's directory, its report NEW.TXT there.
  RunResult Board(std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--areas", "BOARD.TXT", "NEW.TXT"});
    started_ = time(nullptr);
    return RunVelto(options, temp_.path());
  }
  // The single runs of the same areas, their blocks appended to SINGLE.TXT.
  void Singles(const std::vector<std::vector<std::string>>& runs, bool missing = false) {
    for (std::vector<std::string> run : runs) {
      run.push_back(single_report_);
      if (missing) run.insert(run.begin(), "--missing");
      const RunResult single = RunVelto(run, temp_.path());
      ASSERT_EQ(single.exit_code, 0) << single.err;
    }
  }
  std::string Masked(const std::string& path) {
    std::string masked;
    EXPECT_TRUE(MaskStamps(ReadFile(path), started_ - 5, time(nullptr) + 5, masked));
    return masked;
  }
  std::string BoardBlock(const std::string& checked, const std::string& failed) {
    return std::string(kMaskedStamp) + "\r\nBoard Areas                    - BOARD.TXT\r\n" +
           "Areas Checked                  - " + checked + "\r\n" +
           "The Following Areas Could Not Be Checked\r\n" + kRule + failed + kRule +
           "Report Completed - " + std::string(kMaskedStamp) + "\r\n \r\n";
  }
  // The areas' paths as the board run joins them to the board file's folder.
  std::vector<std::vector<std::string>> AllAreas() {
    return {{At("lists/DOORS.BBS"), At("files/doors")},
            {At("lists/GAMES.BBS"), At("files/games")},
            {At("lists/GAMES.BBS"), At("cdrom/games")},
            {At("lists/DOORS.BBS"), At("files/utils")}};
  }

  void TearDown() override { std::filesystem::remove(single_report_); }

  std::time_t started_ = 0;
  // Short, so that the single runs' three paths fit in DOS's command tail.
  const std::string single_report_ = "/tmp/vs" + std::to_string(getpid()) + ".TXT";
};

TEST_F(BoardTest, ReportIsTheSingleRunsBlocksThenTheBoardBlock) {
  started_ = time(nullptr);
  Singles(AllAreas());
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const RunResult board = Board({"--jobs", jobs});
    ASSERT_EQ(board.exit_code, 0) << board.err;
    EXPECT_EQ(board.err, "");
    EXPECT_EQ(board.out, "");
    EXPECT_EQ(Visible(Masked(At("NEW.TXT"))),
              Visible(Masked(single_report_) + BoardBlock("3 of 3", "Nothing Failed\r\n")));
    WriteFile(At("NEW.TXT"), "");
  }
}

// With --missing the section of GAMES stands in its last directory's block, judged against
// both: TETRIS.ZIP and CHESS.ZIP are there, each in one of them; PONG.ZIP is missing.
TEST_F(BoardTest, AnAreaOfTwoDirectoriesUnderMissing) {
  const RunResult board = Board({"--missing"});
  ASSERT_EQ(board.exit_code, 0) << board.err;
  const std::string report = Masked(At("NEW.TXT"));
  const std::string missing_title =
      "The Following Files In The RBBS Directory Listing But Not In The Dos Directory\r\n";
  const std::string games_first = "DOS Directory                  - " + Upper(At("files/games"));
  const std::string games_last = "DOS Directory                  - " + Upper(At("cdrom/games"));
  const std::size_t first = report.find(games_first);
  const std::size_t last = report.find(games_last);
  ASSERT_NE(first, std::string::npos) << Visible(report);
  ASSERT_NE(last, std::string::npos) << Visible(report);
  const std::string first_block = report.substr(first, last - first);
  EXPECT_EQ(first_block.find(missing_title), std::string::npos) << Visible(first_block);
  const std::string last_block = report.substr(last, report.find("UTILS") - last);
  EXPECT_NE(last_block.find(kRule + missing_title + kRule + "PONG.ZIP      line 3\r\n" + kRule +
                            "Report Completed - "),
            std::string::npos)
      << Visible(last_block);
}

// Each way an area fails: the others reported as their single runs, the failed one named in
// the board block and on standard error (the single run's line with its tag in front), the
// exit status its error's.
struct AreaFailureCase {
  const char* name;
  std::function<void(const TempDir&)> plant;  // makes GAMES fail
  std::vector<std::string> single;            // the single run of GAMES that fails the same way
  int error;
  std::string message;
};

TEST_F(BoardTest, EachKindOfAreaFailureCostsThatAreaAlone) {
  const std::vector<AreaFailureCase> cases = {
      {"listing missing",
       [](const TempDir& t) { std::filesystem::remove(t / "lists/GAMES.BBS"); },
       {At("lists/GAMES.BBS"), At("files/games")},
       53,
       "File not found"},
      {"directory missing",
       [](const TempDir& t) { std::filesystem::remove_all(t / "cdrom"); },
       {At("lists/GAMES.BBS"), At("cdrom/games")},
       76,
       "Path not found"},
      {"a listing of several spellings refused",
       [](const TempDir& t) {
         std::filesystem::rename(t / "lists/GAMES.BBS", t / "lists/games.bbs");
         WriteFile(t / "lists/Games.bbs", "UPLOAD.ZIP\r\n");
       },
       {At("lists/GAMES.BBS"), At("files/games")},
       75,
       "Path/File access error"},
      {"a listing that cannot be read",
       [](const TempDir& t) {
         std::filesystem::remove(t / "lists/GAMES.BBS");
         MakeDirs(t / "lists/GAMES.BBS");
       },
       {At("lists/GAMES.BBS"), At("files/games")},
       75,
       "Path/File access error"},
      {"a listing of more items than the table holds",
       [](const TempDir& t) {
         std::string listing;
         for (int i = 0; i < 1'000'001; ++i) listing += "ITEM.ZIP       1\r\n";
         WriteFile(t / "lists/GAMES.BBS", listing);
       },
       {At("lists/GAMES.BBS"), At("files/games")},
       9,
       "Subscript out of range"},
  };
  for (const AreaFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* path : {"lists", "files", "cdrom", "NEW.TXT", "GAMES.TXT"}) {
      std::filesystem::remove_all(At(path));
    }
    std::filesystem::remove(single_report_);
    SetUp();
    c.plant(temp_);
    started_ = time(nullptr);
    std::vector<std::string> single = c.single;
    single.push_back("/tmp/vg" + std::to_string(getpid()) + ".TXT");
    const RunResult games = RunVelto(single, temp_.path());
    ASSERT_EQ(games.exit_code, c.error) << games.err;
    ASSERT_EQ(games.err.rfind("velto: ", 0), 0u) << games.err;
    Singles({AllAreas()[0], AllAreas()[3]});
    const RunResult board = Board({"--jobs", "3"});
    EXPECT_EQ(board.exit_code, c.error) << board.err;
    EXPECT_EQ(board.err, "velto: GAMES: " + games.err.substr(7));
    EXPECT_EQ(Visible(Masked(At("NEW.TXT"))),
              Visible(Masked(single_report_) +
                      BoardBlock("2 of 3", "GAMES           " + c.message + " (" +
                                               std::to_string(c.error) + ")\r\n")));
  }
}

// Two areas failing: the status is the first's in the board file's order, though the second
// fails sooner.
TEST_F(BoardTest, StatusIsTheFirstFailedAreasInTheBoardFilesOrder) {
  WriteBoard({"DOORS " + At("lists/NONE.BBS") + " " + At("files/doors"),
              "GAMES lists/GAMES.BBS " + At("nowhere"), "UTILS lists/DOORS.BBS files/utils"});
  const RunResult board = Board();
  EXPECT_EQ(board.exit_code, 53) << board.err;
  const std::string report = Masked(At("NEW.TXT"));
  EXPECT_NE(report.find("Areas Checked                  - 1 of 3\r\n"
                        "The Following Areas Could Not Be Checked\r\n" +
                        kRule +
                        "DOORS           File not found (53)\r\n"
                        "GAMES           Path not found (76)\r\n" +
                        kRule),
            std::string::npos)
      << Visible(report);
  EXPECT_EQ(board.err.find("velto: DOORS: "), 0u) << board.err;
  EXPECT_NE(board.err.find("\nvelto: GAMES: "), std::string::npos) << board.err;
}

// --lines DIR: each area's lines in DIR/TAG.LIN, as the single runs of its directories
// append them to one lines file; the areas' notes carry their tags.
TEST_F(BoardTest, LinesOfEachAreaInItsOwnFile) {
  MakeDirs(At("new"));
  const RunResult board = Board({"--jobs", "3", "--lines", "new"});
  ASSERT_EQ(board.exit_code, 0) << board.err;
  const std::vector<std::vector<std::string>> all = AllAreas();
  for (const auto& [tag, runs] : std::vector<std::pair<std::string, std::vector<int>>>{
           {"DOORS", {0}}, {"GAMES", {1, 2}}, {"UTILS", {3}}}) {
    SCOPED_TRACE(tag);
    const std::string lines = "/tmp/vl" + std::to_string(getpid()) + ".LIN";
    for (const int run : runs) {
      std::vector<std::string> single = {"--lines", lines};
      single.insert(single.end(), all[run].begin(), all[run].end());
      single.push_back(single_report_);
      const RunResult result = RunVelto(single, temp_.path());
      ASSERT_EQ(result.exit_code, 0) << result.err;
    }
    EXPECT_EQ(Visible(ReadFile(At("new/" + tag + ".LIN"))), Visible(ReadFile(lines)));
    std::filesystem::remove(lines);
  }
  EXPECT_EQ(board.err.find("velto: DOORS: NEWDOOR.ZIP: no description"), 0u) << board.err;
}

// The files without a description are named up to ten for the whole run, the rest counted
// in one line at its end.
TEST_F(BoardTest, TheUndescribedAreCountedForTheWholeRun) {
  for (int i = 0; i < 6; ++i) {
    WriteFile(At("files/doors/D" + std::to_string(i) + ".ZIP"), "no archive");
    WriteFile(At("files/utils/U" + std::to_string(i) + ".ZIP"), "no archive");
  }
  MakeDirs(At("new"));
  const RunResult board = Board({"--jobs", "3", "--lines", "new"});
  ASSERT_EQ(board.exit_code, 0) << board.err;
  std::size_t named = 0;
  for (std::size_t at = board.err.find(": no description"); at != std::string::npos;
       at = board.err.find(": no description", at + 1)) {
    ++named;
  }
  EXPECT_EQ(named, 10u) << board.err;
  // NEWDOOR.ZIP, UPLOAD.ZIP and the twelve.
  EXPECT_TRUE(board.err.ends_with("velto: 4 more files have no description, not named\n"))
      << board.err;
}

// The lines directory refused when it is a checked directory or lies inside one, before any
// area is checked; an area's lines file that fails (a directory in its place) ends the whole
// run: no board block.
TEST_F(BoardTest, LinesDirectoryRefusals) {
  RunResult board = Board({"--lines", "files/doors"});
  EXPECT_EQ(board.exit_code, 75) << board.err;
  EXPECT_EQ(board.err,
            "velto: files/doors: refused as the lines file: it is the checked directory of "
            "DOORS\n");
  EXPECT_EQ(ReadFile(At("NEW.TXT")), "");
  MakeDirs(At("files/utils/new"));
  board = Board({"--lines", "files/utils/new"});
  EXPECT_EQ(board.exit_code, 75) << board.err;
  EXPECT_EQ(board.err,
            "velto: files/utils/new: refused as the lines file: it lies inside the checked "
            "directory of UTILS\n");
  EXPECT_EQ(ReadFile(At("NEW.TXT")), "");
  EXPECT_FALSE(PathExists(At("files/utils/new/DOORS.LIN")));
  MakeDirs(At("new/UTILS.LIN"));
  board = Board({"--jobs", "3", "--lines", "new"});
  EXPECT_NE(board.exit_code, 0);
  EXPECT_NE(board.err.find("UTILS.LIN"), std::string::npos) << board.err;
  const std::string report = ReadFile(At("NEW.TXT"));
  EXPECT_EQ(report.find("Board Areas"), std::string::npos) << Visible(report);
  EXPECT_TRUE(report.ends_with("\r\n \r\n")) << Visible(report);
}

// The files without description named are the first ten in the board file's order, however
// many areas are checked at once: each area keeps its own, the cap applied at its turn.
TEST_F(BoardTest, TheUndescribedNamedAreTheSameForAnyJobs) {
  std::vector<std::string> board;
  for (int area = 0; area < 12; ++area) {
    const std::string dir = "many/a" + std::to_string(area);
    for (int file = 0; file < 3; ++file) {
      WriteFile(At(dir + "/N" + std::to_string(area) + "_" + std::to_string(file) + ".ZIP"),
                "no archive");
    }
    board.push_back("A" + std::to_string(area) + " lists/DOORS.BBS " + dir);
  }
  WriteBoard(board);
  MakeDirs(At("one"));
  MakeDirs(At("all"));
  const RunResult one = Board({"--jobs", "1", "--lines", "one"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  const RunResult all = Board({"--jobs", "16", "--lines", "all"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  EXPECT_EQ(all.err, one.err);
  EXPECT_EQ(one.err.find("velto: A0: N0_0.ZIP: no description"), 0u) << one.err;
  EXPECT_NE(one.err.find("velto: A3: N3_0.ZIP: no description"), std::string::npos) << one.err;
  EXPECT_EQ(one.err.find("velto: A3: N3_1.ZIP"), std::string::npos) << one.err;
  EXPECT_TRUE(one.err.ends_with("velto: 26 more files have no description, not named\n"))
      << one.err;
}

// Only an area with lines to add gets a lines file: not one whose files are all listed, nor
// one that failed after its first directory.
TEST_F(BoardTest, OnlyAnAreaWithLinesGetsALinesFile) {
  WriteFile(At("files/listed/TRIVIA.ZIP"), "trivia");
  WriteFile(At("files/broken/NEWER.ZIP"), "newer");
  WriteBoard({"DOORS lists/DOORS.BBS files/doors", "LISTED lists/DOORS.BBS files/listed",
              "BROKEN lists/DOORS.BBS files/broken nowhere"});
  MakeDirs(At("new"));
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove_all(At("new"));
    MakeDirs(At("new"));
    const RunResult board = Board({"--jobs", jobs, "--lines", "new"});
    EXPECT_EQ(board.exit_code, 76) << board.err;
    EXPECT_TRUE(PathExists(At("new/DOORS.LIN")));
    EXPECT_FALSE(PathExists(At("new/LISTED.LIN")));
    EXPECT_FALSE(PathExists(At("new/BROKEN.LIN")));
    EXPECT_EQ(board.err.find("NEWER.ZIP"), std::string::npos) << board.err;
  }
}

// The board run's refusals name what they refuse as a single run does: a report that is the
// board file, and a board file that is a directory named as the system writes its path,
// wherever velto was started.
TEST_F(BoardTest, RefusalsNameTheBoardFileAsASingleRunNamesItsListing) {
  RunResult board = RunVelto({"--areas", "BOARD.TXT", "BOARD.TXT"}, temp_.path());
  EXPECT_EQ(board.exit_code, 75);
  EXPECT_EQ(board.err, "velto: BOARD.TXT: refused: the report is the board file\n");
  for (const std::string& start : {temp_.path(), std::string("/")}) {
    SCOPED_TRACE(start);
    board = RunVelto({"--areas", temp_.path(), At("NEW.TXT")}, start);
    EXPECT_EQ(board.exit_code, 75);
    EXPECT_EQ(board.err, "velto: " + temp_.path() + ": a directory, not a file\n");
  }
}

// The report's entry line, its date and time dropped: they tell when it was last written.
std::string WithoutReportsStamp(std::string report) {
  for (std::size_t at = report.find("\r\nNEW.TXT "); at != std::string::npos;
       at = report.find("\r\nNEW.TXT ", at + 1)) {
    const std::size_t end = report.find("\r\n", at + 2);
    report.erase(at + 2 + 24, end - (at + 2 + 24));
  }
  return report;
}

// An area that walks the folder the report lies in is begun only when it is next to be
// written: the report's own entry line shows the size the blocks before it gave the report,
// as the loop of single runs shows it, for any --jobs.
TEST_F(BoardTest, AReportInACheckedDirectoryShowsTheSizeTheLoopShows) {
  WriteFile(At("lists/MAIN.BBS"), "BOARD.TXT  the board\r\n");
  WriteBoard({"DOORS lists/DOORS.BBS files/doors", "MAIN lists/MAIN.BBS .",
              "GAMES lists/GAMES.BBS files/games"});
  // The same report, named in each checked directory (a single run's relative report is
  // taken there) to keep the command line short.
  const std::vector<std::vector<std::string>> loop = {
      {At("lists/DOORS.BBS"), At("files/doors"), "../../NEW.TXT"},
      {At("lists/MAIN.BBS"), temp_.path(), "NEW.TXT"},
      {At("lists/GAMES.BBS"), At("files/games"), "../../NEW.TXT"}};
  started_ = time(nullptr);
  for (const std::vector<std::string>& run : loop) {
    const RunResult single = RunVelto(run, temp_.path());
    ASSERT_EQ(single.exit_code, 0) << single.err;
  }
  const std::string singles = WithoutReportsStamp(Masked(At("NEW.TXT")));
  ASSERT_NE(singles.find("\r\nNEW.TXT "), std::string::npos) << Visible(singles);
  for (const char* jobs : {"1", "16"}) {
    SCOPED_TRACE(jobs);
    std::filesystem::remove(At("NEW.TXT"));
    const RunResult board = Board({"--jobs", jobs});
    ASSERT_EQ(board.exit_code, 0) << board.err;
    EXPECT_EQ(Visible(WithoutReportsStamp(Masked(At("NEW.TXT")))),
              Visible(singles + BoardBlock("3 of 3", "Nothing Failed\r\n")));
  }
}

}  // namespace
}  // namespace velto::e2e
