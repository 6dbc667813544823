// --missing on real directories: the second section of the block, its lines for gone and
// changed files, "Nothing Missing", and the same first section as without the option.

#include "e2e_support.h"
#include "report.h"

namespace velto::e2e {
namespace {

const std::string kRule = std::string(80, '-') + "\r\n";
const std::string kTitle =
    "The Following Files In The RBBS Directory Listing But Not In The Dos Directory\r\n";

class MissingTest : public E2eTest {
 protected:
  void SetUp() override {
    MakeDirs(At("board"));
    WriteFile(At("board/FILES.BBS"),
              "FILES.BBS    -  03-12-90  This listing\r\n"
              "ARCMASTR.ZIP       5  03-12-90  Archive manager\r\n"
              "                                | needs DOS 3.0 or later\r\n"
              "RBBSUTIL.ZIP   12345  05-01-90  Sysop utilities\r\n"
              "QMODEM.ZIP         7  01-15-90  Terminal program\r\n"
              "NOTES.TXT    no size column here\r\n"
              "linux-6.1.tar.xz  9  12-15-22  Linux kernel 6.1, long name\r\n");
    WriteFile(At("board/ARCMASTR.ZIP"), "12345");
    WriteFile(At("board/QMODEM.ZIP"), "replaced by something else");
    WriteFile(At("board/NOTES.TXT"), "any size");
    WriteFile(At("board/linux-6.1.tar.xz"), "123456789");
  }

  // The report's block after its first section, through "Report Completed - ".
  std::string SecondSection(const std::string& report) {
    const std::size_t title = report.find(kTitle);
    if (title == std::string::npos) return "<none>";
    return report.substr(title - kRule.size(),
                         report.find("Report Completed - ") - title + kRule.size());
  }
};

TEST_F(MissingTest, NamesTheGoneAndTheChangedAfterTheFirstSection) {
  const RunResult result =
      RunVelto({"--missing", "FILES.BBS", At("board"), At("report.txt")}, temp_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string report = ReadFile(At("report.txt"));
  EXPECT_EQ(Visible(SecondSection(report)), Visible(kRule + kTitle + kRule +
                                                    "RBBSUTIL.ZIP  line 4\r\n"
                                                    "QMODEM.ZIP    line 5  size 7 -> 26\r\n" +
                                                    kRule));
  // The first section is the one a run without the option writes.
  const RunResult plain = RunVelto({"FILES.BBS", At("board"), At("plain.txt")}, temp_.path());
  ASSERT_EQ(plain.exit_code, 0);
  std::string with_missing;
  std::string without;
  ASSERT_TRUE(MaskStamps(report, 0, time(nullptr) + 5, with_missing));
  ASSERT_TRUE(MaskStamps(ReadFile(At("plain.txt")), 0, time(nullptr) + 5, without));
  const std::string second = SecondSection(with_missing);
  EXPECT_EQ(with_missing.replace(with_missing.find(second), second.size(), kRule), without);
}

TEST_F(MissingTest, AnUnmountedVolumeShowsEveryNameMissing) {
  MakeDirs(At("empty"));
  WriteFile(At("empty/FILES.BBS"), ReadFile(At("board/FILES.BBS")));
  const RunResult result =
      RunVelto({"--missing", "FILES.BBS", At("empty"), At("report.txt")}, temp_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Visible(SecondSection(ReadFile(At("report.txt")))),
            Visible(kRule + kTitle + kRule +
                    "ARCMASTR.ZIP  line 2\r\n"
                    "RBBSUTIL.ZIP  line 4\r\n"
                    "QMODEM.ZIP    line 5\r\n"
                    "NOTES.TXT     line 6\r\n"
                    "linux-6.1.tar.xz  line 7\r\n" +
                    kRule));
}

TEST_F(MissingTest, NothingMissingWhenEveryListedFileIsThere) {
  WriteFile(At("board/FILES.BBS"), "FILES.BBS       44  03-12-90  This listing\r\n");
  const RunResult result =
      RunVelto({"--missing", "FILES.BBS", At("board"), At("report.txt")}, temp_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Visible(SecondSection(ReadFile(At("report.txt")))),
            Visible(kRule + kTitle + kRule + "Nothing Missing\r\n" + kRule));
}

// The second section reads the listing as the first does: a file the first section takes as
// listed is never missing, whatever marks, NULs or line ends its line holds; a listed name's
// control bytes reach the report as "?"; "1,234" is no size column.
TEST_F(MissingTest, ReadsTheListingAsTheFirstSectionDoes) {
  WriteFile(At("board/FILES.BBS"), std::string("\xEF\xBB\xBF\xEF\xBB\xBF"
                                               "FOO.ZIP 3\r\n"
                                               "A.Z\0IP 1\r"
                                               "EVIL\x1b[2J.ZIP 1\n"
                                               "BIG.ZIP 1,234\r\n"
                                               "FILES.BBS\r\n",
                                               67));
  WriteFile(At("board/FOO.ZIP"), "123");
  WriteFile(At("board/A.ZIP"), "1");
  WriteFile(At("board/BIG.ZIP"), std::string(1234, 'b'));
  const RunResult result =
      RunVelto({"--missing", "FILES.BBS", At("board"), At("report.txt")}, temp_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::string report = ReadFile(At("report.txt"));
  EXPECT_EQ(Visible(SecondSection(report)),
            Visible(kRule + kTitle + kRule + "EVIL?[2J.ZIP  line 3\r\n" + kRule));
  for (const std::string_view never :
       {std::string_view("FOO.ZIP"), std::string_view("A.ZIP"), std::string_view("BIG.ZIP"),
        std::string_view("\x1b"), std::string_view("\0", 1)}) {
    EXPECT_EQ(report.find(never), std::string::npos) << Visible(std::string(never));
  }
}

}  // namespace
}  // namespace velto::e2e
