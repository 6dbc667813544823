// What a run that succeeds tells the sysop on standard error, and only when there is something
// to do: a checked directory that holds no file under a listing that names some (a volume not
// mounted), and no more than ten lines for the files that get no description.

#include "e2e_support.h"
#include "report.h"

namespace velto::e2e {
namespace {

struct EmptyDirectoryCase {
  const char* name;
  std::string listing;
  std::vector<std::string> files;  // in the checked directory; a folder ends in "/"
  std::string err;                 // exactly; DIR stands for the checked directory
  std::vector<std::string> body;   // of the report's block, as without the line
};

const EmptyDirectoryCase kEmptyDirectoryCases[] = {
    {"ListingNamesTwo",
     "FOO.ZIP      1  01-01-90  One\r\n"
     "BAR.ZIP      2  01-01-90  Two\r\n",
     {},
     "velto: DIR: no file found though the listing names 2: is the volume mounted?\n",
     {"Nothing Done"}},
    // A directory that holds only a folder and a hidden file holds no file either.
    {"OnlyAFolderAndAHiddenFile",
     "FOO.ZIP      1  01-01-90  One\r\n",
     {"sub/", ".hidden"},
     "velto: DIR: no file found though the listing names 1: is the volume mounted?\n",
     {"Nothing Done"}},
    {"AnEmptyListingNamesNothing", "", {}, "", {"Nothing Done"}},
    {"OneFileIsEnough",
     "FOO.ZIP      1  01-01-90  One\r\n",
     {"OTHER.ZIP"},
     "",
     {"OTHER.ZIP              1  12/30/26  12:00p  "}},
};

// Names the case in test output.
void PrintTo(const EmptyDirectoryCase& c, std::ostream* out) {
  *out << c.name;
}

class EmptyDirectoryTest : public ::testing::TestWithParam<EmptyDirectoryCase> {
 protected:
  TempDir temp_;
};

// The exit status and the report are as before: the line is all that is added.
TEST_P(EmptyDirectoryTest, IsToldInOneLineWhenTheListingNamesFiles) {
  const EmptyDirectoryCase& c = GetParam();
  WriteFile(temp_ / "FILES.BBS", c.listing);
  MakeDirs(temp_ / "up");
  for (const std::string& file : c.files) {
    if (file.ends_with('/')) {
      MakeDirs(temp_ / ("up/" + file));
    } else {
      WriteFile(temp_ / ("up/" + file), "x");
      SetMtime(temp_ / ("up/" + file), LocalTime(2026, 12, 30, 12, 0, 0));
    }
  }
  const RunResult result =
      RunVelto({temp_ / "FILES.BBS", temp_ / "up", temp_ / "R.TXT"}, temp_.path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  std::string err = c.err;
  if (const std::size_t dir = err.find("DIR"); dir != std::string::npos) {
    err.replace(dir, 3, temp_ / "up");
  }
  EXPECT_EQ(result.err, err);
  std::string report;
  ASSERT_TRUE(MaskStamps(ReadFile(temp_ / "R.TXT"), 0, time(nullptr) + 5, report));
  EXPECT_EQ(Visible(report),
            Visible(ExpectedBlock(Upper(temp_ / "up"), Upper(temp_ / "FILES.BBS"), c.body)));
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyDirectoryTest, ::testing::ValuesIn(kEmptyDirectoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ToldTest : public E2eTest {};

// A night of uploads named as archives that are none: ten are named, the rest counted; every
// file still gets its line.
TEST_F(ToldTest, AtMostTenFilesWithoutDescriptionAreNamed) {
  WriteFile(At("FILES.BBS"), "");
  for (int i = 0; i < 13; ++i) WriteFile(At("up/FAKE" + std::to_string(10 + i) + ".ZIP"), "no zip");
  const RunResult result =
      RunVelto({"--lines", At("lines.txt"), At("FILES.BBS"), At("up"), At("R.TXT")}, temp_.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    expected += "velto: FAKE" + std::to_string(10 + i) +
                ".ZIP: no description: not an archive that can be read\n";
  }
  expected += "velto: 3 more files have no description, not named\n";
  EXPECT_EQ(result.err, expected);
  const std::string lines = ReadFile(At("lines.txt"));
  for (int i = 0; i < 13; ++i) {
    EXPECT_NE(lines.find("FAKE" + std::to_string(10 + i) + ".ZIP"), std::string::npos) << lines;
  }
}

}  // namespace
}  // namespace velto::e2e
