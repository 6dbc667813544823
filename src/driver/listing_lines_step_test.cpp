// The --lines step of a run on the in-memory platform: the lines, their descriptions, the
// refusals of the lines file, and a run without the option that never touches the archives.

#include "driver/listing_lines_step.h"

#include <gtest/gtest.h>

#include "driver/run.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

class ListingLinesStepTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }

  void Reset() {
    memory_ = std::make_unique<MemoryPlatform>();
    fs().AddDirectory("HOME\\SYSOP");
    fs().AddDirectory("SRV");
    fs().AddFile("UPLOADS\\FILES.BBS", "FOO.ZIP      8  05-15-90  Listed file\r\n");
    fs().AddFile("UPLOADS\\FOO.ZIP", "12345678");
    fs().AddFile("UPLOADS\\BAR.ZIP", "hello",
                 {.date = 0x1465, .time = 0x70F0, .attribute = kAttrArchive, .size = {}});
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    memory_->console.facts.standard_output_is_console = false;
    memory_->console.facts.standard_input_is_console = false;
    memory_->clock.SetDate({1990, 5, 15});
    memory_->clock.SetTime({14, 7, 32, 0});
  }

  int Run(RunOptions options) {
    Platform platform = memory_->platform();
    return RunVelto(platform, " files.bbs c:\\uploads new.txt", options);
  }
  MemoryFileSystem& fs() { return memory_->file_system; }
  std::string Lines() { return fs().Contents("C:\\SRV\\NEW-LINES.TXT").value_or("<none>"); }
  std::string Report() { return fs().Contents("C:\\UPLOADS\\NEW.TXT").value_or("<none>"); }

  std::unique_ptr<MemoryPlatform> memory_;
};

RunOptions LinesTo(std::string path) {
  RunOptions options;
  options.lines = std::move(path);
  return options;
}

TEST_F(ListingLinesStepTest, WithoutTheOptionNoArchiveIsLookedAtAndNoFileWritten) {
  memory_->archives.archives["BAR.ZIP"] = {true, true, "Bar\r\n", ""};
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(memory_->archives.prepared, 0);
  EXPECT_EQ(memory_->archives.described, 0);
  EXPECT_EQ(Lines(), "<none>");
}

TEST_F(ListingLinesStepTest, EveryReportedFileGetsItsLinesWithTheListingsLineEnd) {
  memory_->archives.archives["BAR.ZIP"] = {true, true, "\x1b[1mBar\x1b[0m game\r\nline two\r\n",
                                           ""};
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  // The listing and the report, files of the checked directory too, get none.
  EXPECT_EQ(Lines(), "BAR.ZIP              5  03-05-90  Bar game\r\n" + std::string(32, ' ') +
                         "| line two\r\n");
  EXPECT_EQ(memory_->archives.prepared, 1);
  EXPECT_EQ(memory_->console.StandardError(), "");
  EXPECT_TRUE(fs().OpenHandles().empty());
  // The report is the same as without the option.
  const std::string with_lines = Report();
  Reset();
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(Report(), with_lines);
}

TEST_F(ListingLinesStepTest, AnArchiveThatCannotBeReadGivesALineWithoutDescription) {
  memory_->archives.archives["BAR.ZIP"] = {true, false, "", "damaged archive: truncated"};
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(Lines().substr(0, 34), "BAR.ZIP              5  03-05-90\r\n");
  EXPECT_EQ(memory_->console.StandardError(),
            "velto: BAR.ZIP: no description: damaged archive: truncated\n");
}

// Ten files without description are named, the rest counted, in one line; each has its line.
TEST_F(ListingLinesStepTest, TenFilesWithoutDescriptionAreNamedAndTheRestCounted) {
  std::string named;
  for (int i = 10; i < 20; ++i) {
    const std::string name = "BAD" + std::to_string(i) + ".ZIP";
    fs().AddFile("UPLOADS\\" + name, "x");
    memory_->archives.archives[name] = {true, false, "", "damaged archive"};
    named += "velto: " + name + ": no description: damaged archive\n";
  }
  // BAR.ZIP, the eleventh in the walk's order, is no archive: counted.
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(memory_->console.StandardError(),
            named + "velto: 1 more file has no description, not named\n");
  EXPECT_NE(Lines().find("BAR.ZIP"), std::string::npos) << Lines();
}

TEST_F(ListingLinesStepTest, ALibraryThatCannotBeLoadedIsToldOnce) {
  memory_->archives.load_failure = "cannot load libarchive.so.13: not found";
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(memory_->console.StandardError(),
            "velto: no descriptions from archives: cannot load libarchive.so.13: not found\n");
  EXPECT_EQ(memory_->archives.described, 0);
  EXPECT_EQ(Lines().substr(0, 34), "BAR.ZIP              5  03-05-90\r\n");
}

// A build that reads no archives (Windows) writes the lines without descriptions and says
// nothing of files named as archives.
TEST_F(ListingLinesStepTest, ABuildWithoutArchivesWritesLinesWithoutDescriptions) {
  Platform platform = memory_->platform();
  Platform without{platform.file_system, platform.clock,      platform.console,
                   platform.printer,     platform.lines_file, NoArchiveReader::Instance()};
  ASSERT_EQ(RunVelto(without, " files.bbs c:\\uploads new.txt", LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(Lines().substr(0, 34), "BAR.ZIP              5  03-05-90\r\n");
  EXPECT_EQ(memory_->console.StandardError(), "");
  EXPECT_EQ(memory_->archives.prepared, 0);
}

// Refused before anything is written, the report opened (and made) first and left without a
// line; a missing lines file in the checked directory or inside it is not made.
TEST_F(ListingLinesStepTest, ALinesFileThatIsTheListingTheReportOrInTheCheckedDirectoryIsRefused) {
  struct Case {
    const char* lines;
    const char* same_as;  // the board's file the lines file is, by identity, or nullptr
    std::string why;
  } cases[] = {
      {"/srv/x", "C:\\UPLOADS\\FILES.BBS", "it is the listing"},
      {"/srv/x", "C:\\UPLOADS\\NEW.TXT", "it is the report"},
      {"/uploads/x", nullptr, "it lies in the checked directory, whose next walk would meet it"},
      {"/uploads/sub/x", nullptr, "it lies inside the checked directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Reset();
    fs().AddDirectory("UPLOADS\\SUB");
    MemoryPlatform& m = *memory_;
    if (c.same_as != nullptr) {
      fs().AddFile("UPLOADS\\NEW.TXT", "");
      m.lines_file.places = {{"/srv/x", {fs().IdentifyPath(c.same_as).value, std::nullopt}}};
    }
    EXPECT_EQ(Run(LinesTo(c.lines)), 75);
    EXPECT_EQ(m.console.StandardError(),
              "velto: " + std::string(c.lines) + ": refused as the lines file: " + c.why + "\n");
    EXPECT_EQ(Report(), "") << "the report is made, nothing written to it";
    EXPECT_EQ(fs().Contents("C:\\SRV\\X"), std::nullopt);
    EXPECT_EQ(fs().Contents("C:\\UPLOADS\\X"), std::nullopt);
    EXPECT_EQ(fs().Contents("C:\\UPLOADS\\SUB\\X"), std::nullopt);
    EXPECT_TRUE(fs().OpenHandles().empty());
  }
}

TEST_F(ListingLinesStepTest, ALinesFileThatCannotBeWrittenStopsTheRunWith75) {
  // The report's writes come first, at its close; the lines file's is the last.
  fs().FailCall(FsCall::Write, 3, DosError::AccessDenied);
  EXPECT_EQ(Run(LinesTo("/srv/new-lines.txt")), 75);
  EXPECT_EQ(memory_->console.StandardError(),
            "velto: BAR.ZIP: no description: not an archive that can be read\n"
            "velto: /srv/new-lines.txt: lines file cannot be written: access denied\n");
  EXPECT_NE(Report().find("Report Completed"), std::string::npos) << "the report comes first";
  EXPECT_EQ(Lines(), "");
}

// A full disk: 61, and the lines file keeps its whole lines, cut back to what it held.
TEST_F(ListingLinesStepTest, AFullDiskLeavesTheLinesFileAsItWas) {
  ASSERT_EQ(Run({}), 0);
  const std::size_t block = Report().size();  // the same with --lines
  Reset();
  fs().AddFile("SRV\\NEW-LINES.TXT", "OLD.ZIP              1  01-01-90\r\n");
  fs().SetDiskCapacity(block + 10);
  EXPECT_EQ(Run(LinesTo("/srv/new-lines.txt")), 61);
  EXPECT_EQ(Lines(), "OLD.ZIP              1  01-01-90\r\n");
  EXPECT_NE(memory_->console.StandardError().find(
                "velto: /srv/new-lines.txt: disk full; the lines file keeps its last whole line\n"),
            std::string::npos)
      << memory_->console.StandardError();
}

// A second run on a lines file that another holds stops with 70 before the report is begun.
TEST_F(ListingLinesStepTest, ALockedLinesFileStopsTheRunWith70) {
  fs().AddFile("SRV\\NEW-LINES.TXT", "");
  fs().MarkLockedByOther("C:\\SRV\\NEW-LINES.TXT");
  EXPECT_EQ(Run(LinesTo("/srv/new-lines.txt")), 70);
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(Lines(), "");
}

// No line for a name the lines file holds one for already, nor for the listing or the report
// (the run's own files, by identity), nor twice.
TEST_F(ListingLinesStepTest, NoLineForTheRunsOwnFilesNorASecondForAName) {
  fs().AddFile("SRV\\NEW-LINES.TXT", "BAR.ZIP              5  03-05-90  Kept\n" +
                                         std::string(32, ' ') + "| its second line\n");
  fs().AddFile("UPLOADS\\NEW.TXT", "");
  fs().AddFile("UPLOADS\\NEW.ZIP", "x");
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(Lines(), "BAR.ZIP              5  03-05-90  Kept\n" + std::string(32, ' ') +
                         "| its second line\n"
                         "NEW.ZIP              1  01-01-80\r\n");
}

// The run's own files are told by the identity the walk read, not by a second look at the
// name after the walk, which a stranger could aim elsewhere meanwhile: here the report's name
// leads to another file by then.
TEST_F(ListingLinesStepTest, TheRunsOwnFilesAreToldByTheWalksIdentity) {
  fs().AddFile("UPLOADS\\NEW.TXT", "");
  fs().AddFile("SRV\\ELSEWHERE", "");
  memory_->lines_file.places = {
      {"NEW.TXT", {fs().IdentifyPath("C:\\SRV\\ELSEWHERE").value, std::nullopt}}};
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(Lines(), "BAR.ZIP              5  03-05-90\r\n");
}

}  // namespace
}  // namespace velto
