// The board block's copies and future sections on the twin: files of every checked area and
// directory searched together, in their own places or one after another in the run's own, each
// line with its area's tag; a file left out told with its tag.

#include "driver/board_sections.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "driver/run.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

class BoardSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs().AddDirectory("HOME\\SYSOP");
    fs().AddFile("BOARD\\BOARD.TXT",
                 "DOORS  C:\\LISTS\\DOORS.BBS  C:\\FILES\\DOORS\r\n"
                 "GAMES  C:\\LISTS\\GAMES.BBS  C:\\FILES\\GAMES  C:\\CDROM\\GAMES\r\n"
                 "UTILS  C:\\LISTS\\DOORS.BBS  C:\\FILES\\UTILS\r\n");
    fs().AddFile("LISTS\\DOORS.BBS", "TRIVIA.ZIP   5  Trivia door\r\n");
    fs().AddFile("LISTS\\GAMES.BBS", "CHESS.ZIP  Chess\r\n");
    fs().AddFile("FILES\\DOORS\\TRIVIA.ZIP", "12345");
    fs().AddFile("FILES\\DOORS\\NEWDOOR.ZIP", "new");
    fs().AddFile("FILES\\GAMES\\TETRIS.ZIP", "12345");
    FileStamp later;
    later.seconds = 2000;
    later.date = 0x5EC1;
    fs().AddFile("CDROM\\GAMES\\CHESS.ZIP", "new", later);
    fs().AddFile("FILES\\UTILS\\PKZIP.EXE", "zip");
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    memory_.console.facts.standard_output_is_console = false;
    memory_.console.facts.standard_input_is_console = false;
    memory_.clock.SetDate({1990, 5, 15});
    memory_.clock.SetTime({14, 7, 32, 0});
    memory_.clock.SetSecondsNow(1000);
  }

  int Board(bool places, unsigned jobs = 0) {
    Platform platform = memory_.platform();
    if (!places) platform.places = nullptr;
    RunOptions options;
    options.jobs = jobs;
    options.areas = "C:\\BOARD\\BOARD.TXT";
    options.duplicates = true;
    options.future = true;
    return RunVelto(platform, " new.txt", options);
  }
  // The board block from its copies section to "Report Completed".
  std::string Sections() {
    const std::string report = fs().Contents("C:\\HOME\\SYSOP\\NEW.TXT").value_or("");
    const std::size_t at = report.find("The Following Files Hold");
    if (at == std::string::npos) return "<none>";
    return report.substr(at, report.find("Report Completed", at) - at);
  }
  MemoryFileSystem& fs() { return memory_.file_system; }

  MemoryPlatform memory_;
};

const std::string kRule = std::string(80, '-') + "\r\n";

TEST_F(BoardSectionsTest, CopiesAcrossAreasInTheirPlacesOrInTheRunsOwn) {
  for (const bool places : {true, false}) {
    SCOPED_TRACE(places ? "in places of their own" : "in the run's own place");
    fs().RemoveFile("C:\\HOME\\SYSOP\\NEW.TXT");
    ASSERT_EQ(Board(places), 0) << memory_.console.StandardError();
    EXPECT_EQ(Sections(),
              "The Following Files Hold The Same Bytes As Another File\r\n" + kRule +
                  "DOORS           NEWDOOR.ZIP            3\r\n"
                  "GAMES           CHESS.ZIP              3  same as DOORS NEWDOOR.ZIP\r\n"
                  "DOORS           TRIVIA.ZIP             5\r\n"
                  "GAMES           TETRIS.ZIP             5  same as DOORS TRIVIA.ZIP\r\n" +
                  kRule + "The Following Files Are Dated In The Future\r\n" + kRule +
                  "GAMES           CHESS.ZIP              3  06/01/27  00:00a  \r\n" + kRule);
    EXPECT_EQ(memory_.console.StandardError(), "");
    EXPECT_TRUE(fs().OpenHandles().empty());
    // The search entered the areas' directories again; the run still ends where it began.
    EXPECT_EQ(fs().CurrentDirectory(), "HOME\\SYSOP");
  }
}

// The search holds a bounded number of places (each a directory open), however many
// directories it opens files in: a board of many directories would run out of descriptors.
TEST_F(BoardSectionsTest, TheSearchHoldsABoundedNumberOfPlaces) {
  for (int i = 0; i < 300; ++i) {
    const std::string tag = "MORE" + std::to_string(i);
    fs().AddFile("FILES\\" + tag + "\\COPY.ZIP", "12345");
    fs().AddFile("BOARD\\BOARD.TXT", *fs().Contents("C:\\BOARD\\BOARD.TXT") + tag +
                                         "  C:\\LISTS\\DOORS.BBS  C:\\FILES\\" + tag + "\r\n");
  }
  ASSERT_EQ(Board(true, 2), 0) << memory_.console.StandardError();
  EXPECT_NE(Sections().find("MORE299         COPY.ZIP               5  same as DOORS TRIVIA.ZIP"),
            std::string::npos);
  // Two places for the areas' threads, one for the listing they share, 256 kept by the search
  // and one for each of its two lanes.
  EXPECT_LE(memory_.places.PlacesMade(), 2 + 1 + 256 + 2);
  EXPECT_TRUE(fs().OpenHandles().empty());
}

// No handle left to open a file with: the run stops as the walk would, and leaves no file out.
TEST_F(BoardSectionsTest, NoHandleLeftStopsTheRun) {
  fs().FailCall(FsCall::OpenEntry, 1, DosError::TooManyOpenFiles, FaultRepeat::FromThenOn);
  EXPECT_EQ(Board(true), 75);
  EXPECT_NE(memory_.console.StandardError().find("too many open files"), std::string::npos)
      << memory_.console.StandardError();
  EXPECT_EQ(memory_.console.StandardError().find("left out"), std::string::npos);
}

// A file removed while the board block's search reads it: its line on standard error carries
// its area's tag, and its group goes without it.
TEST_F(BoardSectionsTest, AFileLeftOutIsToldWithItsTag) {
  fs().OnRead([this](std::uint32_t) {
    if (fs().CallCount(FsCall::OpenEntry) > 0 && fs().Contents("C:\\FILES\\GAMES\\TETRIS.ZIP")) {
      fs().RemoveFile("C:\\FILES\\GAMES\\TETRIS.ZIP");
    }
  });
  ASSERT_EQ(Board(true), 0);
  EXPECT_EQ(Sections().find("TETRIS"), std::string::npos);
  EXPECT_EQ(memory_.console.StandardError(),
            "velto: GAMES: TETRIS.ZIP: left out of the copies: gone while it was read\n");
}

}  // namespace
}  // namespace velto
