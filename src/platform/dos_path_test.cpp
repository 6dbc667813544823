#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto {
namespace {

std::string Joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::string_view name : names) text += "<" + std::string(name) + ">";
  return text;
}

// The one tokenizer: every component between separators as typed, the empty ones kept.
TEST(DosPathComponentsTest, EachComponentAsTypedTheEmptyOnesKept) {
  const struct {
    std::string_view text;
    std::string expected;
  } cases[] = {
      {"", "<>"},
      {"A", "<A>"},
      {"\\A", "<><A>"},
      {"a\\\\b/", "<a><><b><>"},
      {"..\\.\\x.y", "<..><.><x.y>"},
      {"/", "<><>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Joined(DosPathComponents(c.text)), c.expected);
  }
}

// The one test of a drive's colon: the second character, whatever the first.
TEST(HasDriveColonTest, TheSecondCharacterIsAColon) {
  EXPECT_TRUE(HasDriveColon("C:"));
  EXPECT_TRUE(HasDriveColon("z:\\X"));
  EXPECT_TRUE(HasDriveColon("1:"));
  EXPECT_FALSE(HasDriveColon("C"));
  EXPECT_FALSE(HasDriveColon(":C"));
  EXPECT_FALSE(HasDriveColon(""));
}

// A full path split as it stands: no name dropped or climbed but the empty ones.
TEST(SplitFullPathTest, TheDriveAndTheNamesAsTheyStand) {
  struct Case {
    std::string path;
    std::optional<std::uint8_t> drive;
    const char* names;
  } cases[] = {
      {"C:\\UPLOADS\\NEW.TXT", 2, "<UPLOADS><NEW.TXT>"},
      {"c:/Up/new.txt", 2, "<Up><new.txt>"},
      {"C:\\", 2, ""},
      {"D:\\A\\\\B\\", 3, "<A><B>"},
      {"C:\\A\\..\\.", 2, "<A><..><.>"},
      {"\\UP\\X", std::nullopt, "<UP><X>"},
      {"UP", std::nullopt, "<UP>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FullPathParts parts = SplitFullPath(c.path);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(Joined(parts.names), c.names);
  }
}

// A system of one drive takes a full path on C: or one with no drive, never another drive's.
TEST(SplitFullPathTest, TheOneDriveTakesPathsOnCAndPathsWithNoDrive) {
  const struct {
    std::string path;
    bool on_c;
  } cases[] = {
      {"C:\\UPLOADS\\NEW.TXT", true},
      {"c:/uploads", true},
      {"C:\\", true},
      {"\\UP", true},
      {"", true},
      {"D:\\UPLOADS", false},
      {"d:NEW.TXT", false},
      {"A:\\", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsOnDriveC(SplitFullPath(c.path)), c.on_c);
  }
}

// The choice when the name as typed is not there: exactly one other spelling, never a guess.
// A network root stands where a drive stands; every other path has none.
TEST(NetworkRootOfTest, TheRootAsTypedWithItsServerAndShare) {
  struct Case {
    std::string path;
    const char* root;
    const char* server;
    const char* share;
  } cases[] = {
      {"\\\\srv\\bbs\\FILES.BBS", "\\\\srv\\bbs", "srv", "bbs"},
      {"\\\\srv\\bbs", "\\\\srv\\bbs", "srv", "bbs"},
      {"\\\\srv\\bbs\\", "\\\\srv\\bbs", "srv", "bbs"},
      {"//srv/bbs/x", "//srv/bbs", "srv", "bbs"},  // slashes separate too
      {"\\\\10.0.0.5\\c$\\x", "\\\\10.0.0.5\\c$", "10.0.0.5", "c$"},
      {"\\\\?\\UNC\\srv\\bbs\\x", "\\\\?\\UNC\\srv\\bbs", "srv", "bbs"},
      {"\\\\?\\unc\\srv\\bbs", "\\\\?\\unc\\srv\\bbs", "srv", "bbs"},
      {"\\\\?\\D:\\BBS\\FILES.BBS", "\\\\?\\D:", "", ""},
      {"\\\\srv", "", "", ""},          // no share
      {"\\\\srv\\", "", "", ""},        // an empty share
      {"\\\\\\bbs\\x", "", "", ""},     // no server
      {"\\\\.\\PRN", "", "", ""},       // a device, not a server
      {"\\\\?\\UNC\\srv", "", "", ""},  // no share under the prefix
      {"\\\\?\\GLOBALROOT\\x", "", "", ""},
      {"\\\\?", "", "", ""},
      {"\\\\?\\", "", "", ""},
      {"\\bbs\\x", "", "", ""},
      {"D:\\BBS", "", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const NetworkRoot root = NetworkRootOf(c.path);
    EXPECT_EQ(root.root, c.root);
    EXPECT_EQ(root.server, c.server);
    EXPECT_EQ(root.share, c.share);
  }
}

TEST(DriveNamedByTest, OnlyALetterAndItsColonNameADrive) {
  const struct {
    const char* path;
    std::optional<std::uint8_t> drive;
  } cases[] = {
      {"A:", 0},
      {"a:", 0},
      {"C:\\FILES.BBS", 2},
      {"c:UPLOADS", 2},
      {"Z:", 25},
      {"z:\\", 25},
      {"C", std::nullopt},
      {"", std::nullopt},
      {"UPLOADS", std::nullopt},
      {".", std::nullopt},
      {"\\\\SERVER\\SHARE", std::nullopt},
      {"1:", std::nullopt},
      {"@:", std::nullopt},
      {"[:", std::nullopt},
      {"`:", std::nullopt},
      {"{:", std::nullopt},
      {":C", std::nullopt},
      {"\xC3\x89:", std::nullopt},
      {"CC:", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveNamedBy(c.path), c.drive) << c.path;
}

TEST(StartingDirectoryPathTest, ADriveAndItsDirectoryOrANetworkDirectoryWhole) {
  EXPECT_EQ(StartingDirectoryPath('D', "BBS\\UP"), "D:\\BBS\\UP");
  EXPECT_EQ(StartingDirectoryPath('C', ""), "C:\\");
  EXPECT_EQ(StartingDirectoryPath('C', "\\\\srv\\bbs\\UP"), "\\\\srv\\bbs\\UP");
  EXPECT_EQ(StartingDirectoryPath('C', "\\\\?\\UNC\\srv\\bbs"), "\\\\?\\UNC\\srv\\bbs");
}

TEST(ChooseSpellingTest, TheOneNameEqualIgnoringCaseElseNoneElseTheSeveral) {
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    const char* chosen;
    std::vector<std::string_view> several;
  } cases[] = {
      {"NEW.TXT", {"new.txt"}, "new.txt", {}},
      {"NEW.TXT", {"new.txt", "New.Txt", "NEW.txt"}, "", {"NEW.txt", "New.Txt", "new.txt"}},
      {"NEW.TXT", {}, "", {}},
      {"NEW.TXT", {"NEW-TXT", "NEWATXT", "new.txt"}, "new.txt", {}},
      {"SUB", {"sub", "Sub"}, "", {"Sub", "sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpellingChoice choice = ChooseSpelling(c.name, c.candidates);
    EXPECT_EQ(choice.chosen, c.chosen);
    EXPECT_EQ(choice.several, c.several);
  }
  const std::vector<std::string> listings = {"files.bbs", "FILES.BBS"};
  EXPECT_EQ(SeveralSpellingsReason("/up/", "Files.Bbs", ChooseSpelling("Files.Bbs", listings)),
            "/up/Files.Bbs: refused: several names match ignoring case: FILES.BBS files.bbs");
}

}  // namespace
}  // namespace velto
