#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

// A board of three areas on drive C:, started from C:\HOME\SYSOP: DOORS and UTILS share a
// listing, GAMES lies on two directories.
class BoardRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  void Reset() {
    memory_ = std::make_unique<MemoryPlatform>();
    fs().AddDirectory("HOME\\SYSOP");
    fs().AddFile("BOARD\\BOARD.TXT", kBoard);
    fs().AddFile("BOARD\\LISTS\\DOORS.BBS", "TRIVIA.ZIP   5  Trivia door\r\nGONE.ZIP  Gone\r\n");
    fs().AddFile("BOARD\\LISTS\\GAMES.BBS",
                 "TETRIS.ZIP   5  Blocks\r\nCHESS.ZIP  Chess\r\nPONG.ZIP  Pong\r\n");
    fs().AddFile("FILES\\DOORS\\TRIVIA.ZIP", "12345");
    fs().AddFile("FILES\\DOORS\\NEWDOOR.ZIP", "new");
    fs().AddFile("FILES\\GAMES\\TETRIS.ZIP", "12345");
    fs().AddFile("FILES\\GAMES\\UPLOAD.ZIP", "up");
    fs().AddFile("CDROM\\GAMES\\CHESS.ZIP", "chess");
    fs().AddFile("FILES\\UTILS\\PKZIP.EXE", "zip");
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    console().facts.standard_output_is_console = false;
    console().facts.standard_input_is_console = false;
    memory_->clock.SetDate({1990, 5, 15});
    memory_->clock.SetTime({14, 7, 32, 0});
  }

  // A board run of the board, `places` false: the areas one after another in the run's own
  // place.
  int Board(bool places = true, bool missing = false, unsigned jobs = 3) {
    Platform platform = memory_->platform();
    if (!places) platform.places = nullptr;
    RunOptions options;
    options.areas = "C:\\BOARD\\BOARD.TXT";
    options.missing = missing;
    options.jobs = jobs;
    return RunVelto(platform, " new.txt", options);
  }
  // A board run with --lines to C:\SRV\NEW (a path of this system, /srv/new).
  int BoardWithLines(bool places = true) {
    fs().AddDirectory("SRV\\NEW");
    Platform platform = memory_->platform();
    if (!places) platform.places = nullptr;
    RunOptions options;
    options.areas = "C:\\BOARD\\BOARD.TXT";
    options.lines = "/srv/new";
    options.jobs = 3;
    return RunVelto(platform, " new.txt", options);
  }
  // Each area whose lines file holds lines has its last block in the report.
  void ExpectLinesOnlyOfWrittenAreas() {
    const std::string report = Report();
    for (const auto& [tag, last] :
         std::vector<std::pair<std::string, std::string>>{{"DOORS", "C:\\FILES\\DOORS"},
                                                          {"Games", "C:\\CDROM\\GAMES"},
                                                          {"UTILS", "C:\\FILES\\UTILS"}}) {
      const std::string lines = fs().Contents("C:\\SRV\\NEW\\" + tag + ".LIN").value_or("");
      if (lines.empty()) continue;
      EXPECT_NE(report.find("DOS Directory                  - " + last + "\r\n"), std::string::npos)
          << tag << " has lines but no block:\n"
          << report;
    }
  }
  // A single run's block, appended to `report`.
  int Single(const std::string& listing, const std::string& directory, bool missing = false) {
    Platform platform = memory_->platform();
    RunOptions options;
    options.missing = missing;
    return RunVelto(platform, " " + listing + " " + directory + " c:\\home\\sysop\\single.txt",
                    options);
  }
  std::string Report() { return fs().Contents("C:\\HOME\\SYSOP\\NEW.TXT").value_or("<none>"); }
  std::string SingleReport() {
    return fs().Contents("C:\\HOME\\SYSOP\\SINGLE.TXT").value_or("<none>");
  }
  MemoryFileSystem& fs() { return memory_->file_system; }
  MemoryConsole& console() { return memory_->console; }

  static std::string BoardBlock(const std::string& checked, const std::string& failed) {
    const std::string rule = std::string(80, '-') + "\r\n";
    return "05-15-1990    14:07:32\r\n"
           "Board Areas                    - C:\\BOARD\\BOARD.TXT\r\n"
           "Areas Checked                  - " +
           checked +
           "\r\n"
           "The Following Areas Could Not Be Checked\r\n" +
           rule + failed + rule + "Report Completed - 05-15-1990    14:07:32\r\n \r\n";
  }

  static constexpr std::string_view kBoard =
      "# tag  listing  directories\r\n"
      "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n"
      "Games  C:\\BOARD\\LISTS\\GAMES.BBS  C:\\FILES\\GAMES  C:\\CDROM\\GAMES\r\n"
      "UTILS  LISTS\\DOORS.BBS  C:\\FILES\\UTILS\r\n";
  std::unique_ptr<MemoryPlatform> memory_;
};

// The report is the single runs' blocks, area by area and directory by directory in the
// board file's order, then the board block; a run that checks every area says nothing.
TEST_F(BoardRunTest, ReportIsTheSingleRunsBlocksInOrderThenTheBoardBlock) {
  for (const bool places : {false, true}) {
    SCOPED_TRACE(testing::Message() << "places " << places);
    Reset();
    ASSERT_EQ(Single("c:\\board\\lists\\doors.bbs", "c:\\files\\doors"), 0);
    ASSERT_EQ(Single("c:\\board\\lists\\games.bbs", "c:\\files\\games"), 0);
    ASSERT_EQ(Single("c:\\board\\lists\\games.bbs", "c:\\cdrom\\games"), 0);
    ASSERT_EQ(Single("c:\\board\\lists\\doors.bbs", "c:\\files\\utils"), 0);
    const std::string singles = SingleReport();
    EXPECT_EQ(Board(places), 0) << console().StandardError();
    EXPECT_EQ(Report(), singles + BoardBlock("3 of 3", "Nothing Failed\r\n"));
    EXPECT_EQ(console().StandardError(), "");
    EXPECT_EQ(console().StandardOutput(), "");
    EXPECT_TRUE(fs().OpenHandles().empty());
    EXPECT_EQ(fs().CurrentDirectory(), "HOME\\SYSOP");
  }
}

// With --missing the area's section stands in its last directory's block alone, judged
// against all its directories: CHESS.ZIP on the CD and TETRIS.ZIP in FILES are not missing.
TEST_F(BoardRunTest, MissingSectionOfAnAreaOfTwoDirectoriesInItsLastBlock) {
  ASSERT_EQ(Single("c:\\board\\lists\\games.bbs", "c:\\files\\games"), 0);
  const std::string first_block = SingleReport();
  EXPECT_EQ(Board(true, true), 0) << console().StandardError();
  const std::string report = Report();
  const std::size_t games = report.find(first_block);
  ASSERT_NE(games, std::string::npos) << report;
  const std::string rule = std::string(80, '-') + "\r\n";
  const std::string second_block =
      "05-15-1990    14:07:32\r\n"
      "DOS Directory                  - C:\\CDROM\\GAMES\r\n"
      "To RBBS File Directory Listing - C:\\BOARD\\LISTS\\GAMES.BBS\r\n"
      "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing\r\n" +
      rule + rule +
      "The Following Files In The RBBS Directory Listing But Not In The Dos Directory\r\n" + rule +
      "PONG.ZIP      line 3\r\n" + rule + "Report Completed - 05-15-1990    14:07:32\r\n \r\n";
  EXPECT_EQ(report.substr(games + first_block.size(), second_block.size()), second_block);
}

// A listing several areas name is opened once for the run's tables (the board file besides),
// however each area writes its path; with --missing each area reads it once more for its
// section, as its single run does.
TEST_F(BoardRunTest, AListingSeveralAreasNameIsReadOnce) {
  for (const bool missing : {false, true}) {
    for (const bool places : {false, true}) {
      SCOPED_TRACE(testing::Message() << "places " << places << ", missing " << missing);
      Reset();
      EXPECT_EQ(Board(places, missing), 0);
      EXPECT_EQ(fs().CallCount(FsCall::OpenListing), missing ? 6u : 3u);
      Reset();
      fs().AddFile("BOARD\\BOARD.TXT",
                   "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n"
                   "UTILS  C:\\BOARD\\LISTS\\..\\LISTS\\doors.bbs  C:\\FILES\\UTILS\r\n");
      EXPECT_EQ(Board(places, missing), 0) << console().StandardError();
      EXPECT_EQ(fs().CallCount(FsCall::OpenListing), missing ? 4u : 2u);
    }
  }
}

// Each way an area fails costs that area alone: no block of its own, its line on standard
// error with its tag in front of the single run's, its name in the board block; the exit
// status is the first failed area's error in the board file's order.
struct AreaFailure {
  const char* name;
  std::string games;  // the Games area's line of the board file, between DOORS and UTILS
  std::function<void(MemoryFileSystem&)> plant;  // what else fails it, or nothing
  std::string listing;                           // what the single run of the failing area is given
  std::string directory;                         // the same
  int error;                                     // its error
  std::string message;                           // as the failure report gives it
};

TEST_F(BoardRunTest, AFailedAreaCostsThatAreaAlone) {
  const std::string games = "Games  C:\\BOARD\\LISTS\\GAMES.BBS  C:\\FILES\\GAMES";
  const std::vector<AreaFailure> failures = {
      {"listing missing",
       "Games  C:\\BOARD\\LISTS\\NONE.BBS  C:\\FILES\\GAMES",
       {},
       "C:\\BOARD\\LISTS\\NONE.BBS",
       "C:\\FILES\\GAMES",
       53,
       "File not found"},
      {"directory missing",
       "Games  C:\\BOARD\\LISTS\\GAMES.BBS  C:\\FILES\\NONE",
       {},
       "C:\\BOARD\\LISTS\\GAMES.BBS",
       "C:\\FILES\\NONE",
       76,
       "Path not found"},
      {"a stranger's link for the listing", games,
       [](MemoryFileSystem& fs) {
         fs.AddLink("BOARD\\LISTS\\GAMES.BBS", 4242, "SECRET\\LIST");
         fs.AddFile("SECRET\\LIST", "UPLOAD.ZIP\r\n");
       },
       "C:\\BOARD\\LISTS\\GAMES.BBS", "C:\\FILES\\GAMES", 75, "Path/File access error"},
      {"the second directory missing",
       games + "  C:\\NONE",
       {},
       "C:\\BOARD\\LISTS\\GAMES.BBS",
       "C:\\NONE",
       76,
       "Path not found"},
  };
  const auto plant = [this](const AreaFailure& failure) {
    fs().AddFile("BOARD\\BOARD.TXT", "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n" +
                                         failure.games +
                                         "\r\nUTILS  LISTS\\DOORS.BBS  C:\\FILES\\UTILS\r\n");
    if (failure.plant) failure.plant(fs());
  };
  for (const AreaFailure& failure : failures) {
    for (const bool places : {false, true}) {
      SCOPED_TRACE(testing::Message() << failure.name << ", places " << places);
      Reset();
      plant(failure);
      ASSERT_EQ(Single(failure.listing, failure.directory), failure.error);
      const std::string single_line = console().StandardError();
      Reset();
      plant(failure);
      ASSERT_EQ(Single("c:\\board\\lists\\doors.bbs", "c:\\files\\doors"), 0);
      ASSERT_EQ(Single("c:\\board\\lists\\doors.bbs", "c:\\files\\utils"), 0);
      const std::string others = SingleReport();
      EXPECT_EQ(Board(places), failure.error);
      ASSERT_TRUE(single_line.starts_with("velto: ")) << single_line;
      EXPECT_EQ(console().StandardError(), "velto: Games: " + single_line.substr(7));
      std::string failed =
          "Games           " + failure.message + " (" + std::to_string(failure.error) + ")\r\n";
      EXPECT_EQ(Report(), others + BoardBlock("2 of 3", failed));
      EXPECT_TRUE(fs().OpenHandles().empty());
    }
  }
}

// The first failed area in the board file's order gives the exit status, and the board block
// names every failed area in that order.
TEST_F(BoardRunTest, ExitStatusIsTheFirstFailedAreasError) {
  fs().AddFile("BOARD\\BOARD.TXT",
               "DOORS  LISTS\\DOORS.BBS  C:\\NONE\r\n"
               "Games  C:\\BOARD\\LISTS\\NONE.BBS  C:\\FILES\\GAMES\r\n"
               "UTILS  LISTS\\DOORS.BBS  C:\\FILES\\UTILS\r\n");
  EXPECT_EQ(Board(), 76);
  const std::string report = Report();
  EXPECT_NE(report.find("Areas Checked                  - 1 of 3\r\n" +
                        std::string("The Following Areas Could Not Be Checked\r\n") +
                        std::string(80, '-') +
                        "\r\n"
                        "DOORS           Path not found (76)\r\n"
                        "Games           File not found (53)\r\n"),
            std::string::npos)
      << report;
}

// A break at any statement check of the run ends it: exit 130, every block written whole (the
// report is a run of whole blocks of the complete run's), no board block unless the break
// came after it (in the closing pauses), nothing left open.
TEST_F(BoardRunTest, ABreakAnywhereLeavesWholeBlocksAndNoBoardBlock) {
  for (const bool places : {false, true}) {
    Reset();
    ASSERT_EQ(Board(places), 0);
    const std::string complete = Report();
    bool ended_early = true;
    for (std::uint64_t nth = 1; ended_early && nth < 400; ++nth) {
      SCOPED_TRACE(testing::Message() << "places " << places << ", break at check " << nth);
      Reset();
      console().OnRequestsCheck(nth, [this] { console().Note(Request::Break); });
      const int status = Board(places);
      ended_early = status == 130;
      if (!ended_early) {
        EXPECT_EQ(status, 0);
        continue;
      }
      const std::string report = Report();
      if (report == "<none>") continue;
      EXPECT_TRUE(complete.starts_with(report)) << report;
      EXPECT_TRUE(report.empty() ||
                  report.ends_with("Report Completed - 05-15-1990    14:07:32\r\n \r\n"))
          << report;
      if (report.find("Board Areas") != std::string::npos) {
        EXPECT_EQ(report, complete);
      }
      EXPECT_TRUE(fs().OpenHandles().empty());
    }
    EXPECT_FALSE(ended_early) << "the run never ended normally";
  }
}

// On a terminal the board's screen is drawn once, with the progress row of the last area;
// without one nothing is drawn.
TEST_F(BoardRunTest, TheScreenShowsTheBoardAndTheProgressOnATerminal) {
  for (const bool places : {false, true}) {
    Reset();
    console().facts.has_terminal = true;
    EXPECT_EQ(Board(places), 0);
    const std::string& drawn = console().Terminal();
    EXPECT_NE(drawn.find("Area 3 of 3 - UTILS"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Areas Done 3 - Files 6"), std::string::npos) << drawn;
    Reset();
    console().facts.has_terminal = false;
    EXPECT_EQ(Board(places), 0);
    EXPECT_EQ(console().Terminal(), "");
  }
}

// An area whose listing is the report's own file fails with 75: its blocks would be read back.
TEST_F(BoardRunTest, AnAreaWhoseListingIsTheReportFails) {
  fs().AddFile("HOME\\SYSOP\\NEW.TXT", "");
  fs().AddFile("BOARD\\BOARD.TXT",
               "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n"
               "Games  C:\\HOME\\SYSOP\\NEW.TXT  C:\\FILES\\GAMES\r\n");
  EXPECT_EQ(Board(), 75);
  EXPECT_EQ(console().StandardError(),
            "velto: Games: new.txt: refused: the report is the listing\n");
  EXPECT_NE(Report().find("Games           Path/File access error (75)\r\n"), std::string::npos);
}

// Every call of every kind failed in turn, a refusal or a device failure: the run ends with
// 0 or an error of the table, leaves nothing open, and the report holds whole blocks only.
TEST_F(BoardRunTest, AFaultAnywhereLeavesWholeBlocksAndNothingOpen) {
  for (const FsCall call : kEveryFsCall) {
    for (const bool device : {false, true}) {
      bool fired = true;
      for (std::uint32_t nth = 1; fired && nth < 80; ++nth) {
        SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(call) << " #" << nth
                                        << (device ? " device failure" : " refused"));
        Reset();
        if (device) {
          fs().FailCall(call, nth, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
        } else {
          fs().FailCall(call, nth, DosError::AccessDenied);
        }
        const int status = Board(false, true);
        fired = fs().FaultsFired() > 0;
        EXPECT_TRUE(status == 0 || (status > 0 && status < 128)) << status;
        EXPECT_TRUE(fs().OpenHandles().empty());
        const std::string report = Report();
        if (report != "<none>" && !report.empty()) {
          EXPECT_TRUE(report.ends_with("Report Completed - 05-15-1990    14:07:32\r\n \r\n"))
              << report;
        }
      }
    }
  }
}

// A disk that fills while the blocks are written: 61, the report cut back to its last whole
// block, for every room the disk may have.
TEST_F(BoardRunTest, AFullDiskCutsTheReportBackToItsLastWholeBlock) {
  ASSERT_EQ(Board(), 0);
  const std::string complete = Report();
  for (std::uint64_t room = 0; room < complete.size(); room += 37) {
    SCOPED_TRACE(room);
    Reset();
    fs().SetDiskCapacity(room);
    EXPECT_EQ(Board(), 61);
    EXPECT_EQ(console().StandardError(),
              "velto: new.txt: disk full; the report keeps its last whole block\n");
    const std::string report = Report();
    EXPECT_TRUE(complete.starts_with(report));
    EXPECT_TRUE(report.empty() || report.ends_with("14:07:32\r\n \r\n")) << report;
    EXPECT_TRUE(fs().OpenHandles().empty());
  }
}

// The lines an area would write on standard error carry its tag in front and come in the board
// file's order, whichever thread met them first.
TEST_F(BoardRunTest, AnAreasNotesCarryItsTagInBoardOrder) {
  for (const bool places : {false, true}) {
    Reset();
    fs().AddDirectory("FILES\\EMPTY");
    fs().AddFile("BOARD\\BOARD.TXT",
                 "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\EMPTY\r\n"
                 "Games  C:\\BOARD\\LISTS\\GAMES.BBS  C:\\FILES\\GAMES  C:\\FILES\\EMPTY\r\n");
    EXPECT_EQ(Board(places), 0);
    EXPECT_EQ(console().StandardError(),
              "velto: DOORS: C:\\FILES\\EMPTY: no file found though the listing names 2: is the "
              "volume mounted?\n"
              "velto: Games: C:\\FILES\\EMPTY: no file found though the listing names 3: is the "
              "volume mounted?\n")
        << "places " << places;
  }
}

// A pause at any check of the run holds it until a key, the areas' threads with it, and the
// run then goes on to the same report.
TEST_F(BoardRunTest, APauseHoldsTheWholeRunAndItGoesOn) {
  for (const bool places : {false, true}) {
    Reset();
    ASSERT_EQ(Board(places), 0);
    const std::string complete = Report();
    // The run's own checks before its closing messages: at least 13, whatever the threads do.
    for (std::uint64_t nth = 1; nth <= 13; ++nth) {
      SCOPED_TRACE(testing::Message() << "places " << places << ", pause at check " << nth);
      Reset();
      console().OnRequestsCheck(nth, [this] { console().Note(Request::Pause); });
      console().QueueKey(KeyWait::Key);
      EXPECT_EQ(Board(places), 0);
      EXPECT_EQ(console().KeyWaits(), 1);
      EXPECT_EQ(Report(), complete);
    }
  }
}

// A signal at any check of a --lines run leaves lines only for the areas whose blocks the
// report holds: an area's lines wait with its blocks for its turn.
TEST_F(BoardRunTest, ASignalLeavesLinesOnlyOfAreasWritten) {
  for (const bool places : {false, true}) {
    Reset();
    ASSERT_EQ(BoardWithLines(places), 0) << console().StandardError();
    bool ended_early = true;
    for (std::uint64_t nth = 1; ended_early && nth < 400; ++nth) {
      SCOPED_TRACE(testing::Message() << "places " << places << ", signal at check " << nth);
      Reset();
      console().OnRequestsCheck(nth, [this] { console().NoteTermination(15); });
      const int status = BoardWithLines(places);
      ended_early = status == 128 + 15;
      if (!ended_early) {
        EXPECT_EQ(status, 0);
      }
      ExpectLinesOnlyOfWrittenAreas();
      EXPECT_TRUE(fs().OpenHandles().empty());
    }
    EXPECT_FALSE(ended_early) << "the run never ended normally";
  }
}

// A disk that fills during a --lines run: lines only for the areas whose blocks the report
// holds, whatever room the disk has.
TEST_F(BoardRunTest, AFullDiskLeavesLinesOnlyOfAreasWritten) {
  ASSERT_EQ(BoardWithLines(), 0);
  const std::size_t complete = Report().size() + 600;
  for (std::uint64_t room = 0; room < complete; room += 23) {
    SCOPED_TRACE(room);
    Reset();
    fs().SetDiskCapacity(room);
    const int status = BoardWithLines();
    EXPECT_TRUE(status == 61 || status == 0) << status;
    ExpectLinesOnlyOfWrittenAreas();
    EXPECT_TRUE(fs().OpenHandles().empty());
  }
}

// A board file larger than 1 MiB is refused before any area is checked, nothing written; one
// of exactly 1 MiB is read.
TEST_F(BoardRunTest, ABoardFileLargerThanOneMebibyteIsRefused) {
  const std::string area = "DOORS  LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n";
  std::string board = area;
  board.resize(std::size_t{1} << 20, ' ');
  board.back() = '\n';
  fs().AddFile("BOARD\\BOARD.TXT", board);
  EXPECT_EQ(Board(), 0) << console().StandardError();
  Reset();
  board.push_back(' ');
  fs().AddFile("BOARD\\BOARD.TXT", board);
  EXPECT_EQ(Board(), 5);
  EXPECT_EQ(console().StandardError(),
            "velto: C:\\BOARD\\BOARD.TXT: board file larger than 1 MiB\n");
  EXPECT_EQ(Report(), "<none>");
}

}  // namespace
}  // namespace velto
