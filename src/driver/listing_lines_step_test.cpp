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
  std::string Lines() { return memory_->lines_file.written["/srv/new-lines.txt"]; }
  std::string Report() { return fs().Contents("C:\\UPLOADS\\NEW.TXT").value_or("<none>"); }

  std::unique_ptr<MemoryPlatform> memory_;
};

RunOptions LinesTo(std::string path) {
  return {false, std::move(path)};
}

TEST_F(ListingLinesStepTest, WithoutTheOptionNoArchiveIsLookedAtAndNoFileWritten) {
  memory_->archives.archives["BAR.ZIP"] = {true, true, "Bar\r\n", ""};
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(memory_->archives.prepared, 0);
  EXPECT_EQ(memory_->archives.described, 0);
  EXPECT_TRUE(memory_->lines_file.written.empty());
}

TEST_F(ListingLinesStepTest, EveryReportedFileGetsItsLinesWithTheListingsLineEnd) {
  memory_->archives.archives["BAR.ZIP"] = {true, true, "\x1b[1mBar\x1b[0m game\r\nline two\r\n",
                                           ""};
  ASSERT_EQ(Run(LinesTo("/srv/new-lines.txt")), 0);
  EXPECT_EQ(Lines(), "BAR.ZIP              5  03-05-90  Bar game\r\n" + std::string(32, ' ') +
                         "| line two\r\n"
                         "FILES.BBS           39  01-01-80\r\n"
                         "new.txt              0  01-01-80\r\n");
  EXPECT_EQ(memory_->archives.prepared, 1);
  EXPECT_EQ(memory_->console.StandardError(), "");
  EXPECT_FALSE(memory_->lines_file.open);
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

TEST_F(ListingLinesStepTest, ALinesFileThatIsTheListingTheReportOrInTheCheckedDirectoryIsRefused) {
  const FileIdentity checked{99, 99, 1, false, {}};
  const FileIdentity elsewhere{98, 98, 1, false, {}};
  struct Case {
    const char* name;
    const char* same_as;  // the board's file the lines file is, or nullptr
    FileIdentity folder;
    std::string why;
  } cases[] = {
      {"the listing", "C:\\UPLOADS\\FILES.BBS", elsewhere, "it is the listing"},
      {"the report", "C:\\UPLOADS\\NEW.TXT", elsewhere, "it is the report"},
      {"in the checked directory", nullptr, checked,
       "it lies in the checked directory, whose next walk would meet it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    fs().AddFile("UPLOADS\\NEW.TXT", "");
    MemoryPlatform& m = *memory_;
    PlainPlace place{std::nullopt, c.folder};
    if (c.same_as != nullptr) place.file = fs().IdentifyPath(c.same_as).value;
    m.lines_file.places = {{"/srv/x", place}, {".", {checked, elsewhere}}};
    EXPECT_EQ(Run(LinesTo("/srv/x")), 75);
    EXPECT_EQ(m.console.StandardError(),
              "velto: /srv/x: refused as the lines file: " + c.why + "\n");
    EXPECT_EQ(Report(), "") << "the report is not begun";
    EXPECT_EQ(m.lines_file.written["/srv/x"], "");
    EXPECT_FALSE(m.lines_file.open);
  }
}

TEST_F(ListingLinesStepTest, ALinesFileThatCannotBeWrittenStopsTheRunWith75) {
  memory_->lines_file.write_refusal = "/srv/new-lines.txt: cannot write: No space left on device";
  EXPECT_EQ(Run(LinesTo("/srv/new-lines.txt")), 75);
  EXPECT_EQ(memory_->console.StandardError(),
            "velto: BAR.ZIP: no description: not an archive that can be read\n"
            "velto: /srv/new-lines.txt: cannot write: No space left on device\n");
  EXPECT_NE(Report().find("Report Completed"), std::string::npos) << "the report comes first";
}

}  // namespace
}  // namespace velto
