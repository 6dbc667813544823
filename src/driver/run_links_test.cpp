// A run over the twin's links and slow archives: a stranger's link is reported as the link
// itself and offered to no one, a link of the running user's or root's is followed, and a
// signal while an archive is read ends the run there.

#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

constexpr std::uint32_t kSysop = 1000;     // the twin's running user
constexpr std::uint32_t kStranger = 4242;  // anyone else

// A board in C:\UPLOADS whose listing names FOO.ZIP (8 bytes), run with --missing and --lines.
class RunLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs().AddFile("UPLOADS\\FILES.BBS", "FOO.ZIP      8  05-15-90  Listed file\r\n");
    fs().AddFile("SECRET\\SHADOW", "secret bytes, 26 of them\r\n",
                 {.date = 0x1465, .time = 0, .attribute = kAttrArchive, .size = {}});
    fs().AddDirectory("HOME\\SYSOP");
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    fs().SetRunningUser(kSysop);
    memory_.console.facts = {false, false, false, {}};
    memory_.clock.SetDate({1990, 5, 15});
    memory_.clock.SetTime({14, 7, 32, 0});
  }

  int Run() {
    Platform platform = memory_.platform();
    RunOptions options;
    options.missing = true;
    options.lines = "/home/sysop/lines.txt";
    return RunVelto(platform, " files.bbs c:\\uploads c:\\new.txt", options);
  }
  MemoryFileSystem& fs() { return memory_.file_system; }
  std::string Report() { return fs().Contents("C:\\NEW.TXT").value_or("<none>"); }
  std::string Lines() { return fs().Contents("C:\\HOME\\SYSOP\\LINES.TXT").value_or(""); }
  const std::string& Err() { return memory_.console.StandardError(); }

  MemoryPlatform memory_;
};

// The link's own stamp: 12-30-2026 12:00.
constexpr FileStamp kLinkStamp{.date = (46 << 9) | (12 << 5) | 30, .time = 12 << 11};

TEST_F(RunLinksTest, AStrangersLinkIsReportedAsItselfAndOfferedToNoOne) {
  fs().AddLink("UPLOADS\\SHADOW.TXT", kStranger, "SECRET\\SHADOW", kLinkStamp);
  memory_.archives.archives["SHADOW.TXT"] = {true, true, "the target's bytes", {}};
  EXPECT_EQ(Run(), 0) << Err();
  // Its own size, the target path's 13 bytes, and its own date.
  EXPECT_NE(Report().find("SHADOW.TXT            13  12/30/26  12:00p  \r\n"), std::string::npos)
      << Report();
  EXPECT_EQ(Lines().find("SHADOW"), std::string::npos) << Lines();
  EXPECT_EQ(memory_.archives.described, 0)
      << "none is looked at: not the link, nor FILES.BBS, the listing, which gets no line";
  EXPECT_EQ(Err(), "velto: SHADOW.TXT: a link owned by user 4242, not followed\n");
}

TEST_F(RunLinksTest, AListedFileReplacedByAStrangersLinkIsAChangedFileWhateverItsSize) {
  // The target has the listed file's size: only the link itself tells.
  fs().AddFile("SECRET\\EIGHT", "12345678");
  fs().AddLink("UPLOADS\\FOO.ZIP", kStranger, "SECRET\\EIGHT", kLinkStamp);
  EXPECT_EQ(Run(), 0) << Err();
  EXPECT_NE(Report().find("FOO.ZIP       line 1  replaced by a link\r\n"), std::string::npos)
      << Report();
  EXPECT_EQ(Err(), "velto: FOO.ZIP: a link owned by user 4242, not followed\n")
      << "a listed link is told in the report, and named on standard error";
}

// Without --missing too, a listed name that is now a stranger's link is named on standard
// error: the report has no line for it.
TEST_F(RunLinksTest, AListedStrangersLinkIsNamedWithoutMissing) {
  fs().AddLink("UPLOADS\\FOO.ZIP", kStranger, "SECRET\\SHADOW", kLinkStamp);
  Platform platform = memory_.platform();
  EXPECT_EQ(RunVelto(platform, " files.bbs c:\\uploads c:\\new.txt"), 0) << Err();
  EXPECT_EQ(Report().find("FOO.ZIP"), std::string::npos) << Report();
  EXPECT_EQ(Err(), "velto: FOO.ZIP: a link owned by user 4242, not followed\n");
}

TEST_F(RunLinksTest, TheRunningUsersAndRootsLinksAreFollowed) {
  fs().AddFile("SECRET\\EIGHT", "12345678");
  fs().AddLink("UPLOADS\\FOO.ZIP", 0, "SECRET\\EIGHT", kLinkStamp);
  fs().AddLink("UPLOADS\\MINE.TXT", kSysop, "SECRET\\SHADOW", kLinkStamp);
  EXPECT_EQ(Run(), 0) << Err();
  // The target's size and date; the listed link is the listed file.
  EXPECT_NE(Report().find("MINE.TXT              26  03/05/90  00:00a  \r\n"), std::string::npos)
      << Report();
  EXPECT_NE(Report().find("Nothing Missing"), std::string::npos) << Report();
  EXPECT_NE(Lines().find("MINE.TXT"), std::string::npos) << Lines();
  EXPECT_EQ(Err(), "");
}

TEST_F(RunLinksTest, ASignalWhileAnArchiveIsReadEndsTheRunAndTheArchiveGetsNoLine) {
  fs().AddFile("UPLOADS\\A.ZIP", "a");
  fs().AddFile("UPLOADS\\SLOW.ZIP", "slow");
  memory_.archives.archives["SLOW.ZIP"] = {true, true, "never written", {}};
  int reads = 0;
  memory_.archives.while_reading = [&] {
    if (++reads == 2) memory_.console.NoteTermination(15);
  };
  EXPECT_EQ(Run(), 128 + 15);
  EXPECT_EQ(memory_.console.StandardOutput(), "*Break*\r\n");
  EXPECT_NE(Lines().find("A.ZIP"), std::string::npos) << Lines();
  EXPECT_EQ(Lines().find("SLOW.ZIP"), std::string::npos) << Lines();
  EXPECT_EQ(memory_.archives.described, 2) << "no archive read after the stop";
}

}  // namespace
}  // namespace velto
