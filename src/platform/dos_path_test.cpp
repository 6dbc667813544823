#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

std::string Joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::string_view name : names) text += "<" + std::string(name) + ">";
  return text;
}

// The one grammar both file systems read paths by.
TEST(ParseDosPathTest, ComponentsDotsAndClimbs) {
  struct Case {
    std::string path;
    DosError error;
    bool from_root;
    std::size_t climbs;
    const char* names;
  } cases[] = {
      {"C:\\UPLOADS\\NEW.TXT", DosError::None, true, 0, "<UPLOADS><NEW.TXT>"},
      {"c:/uploads/new.txt", DosError::None, true, 0, "<uploads><new.txt>"},
      {"NEW.TXT", DosError::None, false, 0, "<NEW.TXT>"},
      {"C:NEW.TXT", DosError::None, false, 0, "<NEW.TXT>"},
      {"A\\\\B\\", DosError::None, false, 0, "<A><B>"},
      {".\\A\\.\\B", DosError::None, false, 0, "<A><B>"},
      {"A\\..\\B", DosError::None, false, 0, "<B>"},
      {"..\\..\\B", DosError::None, false, 2, "<B>"},
      {"A\\..\\..\\B\\..", DosError::None, false, 1, ""},
      {"\\..\\UP", DosError::None, true, 1, "<UP>"},
      {"\\", DosError::None, true, 0, ""},
      {"C:\\", DosError::None, true, 0, ""},
      {"...", DosError::None, false, 0, "<...>"},
      {std::string("UP\0LOADS", 8), DosError::None, false, 0, "<UP>"},
      {"", DosError::PathNotFound, false, 0, ""},
      {"C:", DosError::PathNotFound, false, 0, ""},
      {std::string(1, '\0'), DosError::PathNotFound, false, 0, ""},
      {"D:\\UPLOADS", DosError::PathNotFound, false, 0, ""},
      {"d:NEW.TXT", DosError::PathNotFound, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DosResult<DosPathParts> parsed = ParseDosPath(c.path);
    EXPECT_EQ(parsed.error, c.error);
    if (!parsed.ok()) continue;
    EXPECT_EQ(parsed.value.from_root, c.from_root);
    EXPECT_EQ(parsed.value.climbs, c.climbs);
    EXPECT_EQ(Joined(parsed.value.names), c.names);
  }
}

TEST(ParseDosPathTest, ClimbsTakeComponentsOfTheCurrentDirectory) {
  EXPECT_EQ(KeptOfCurrent(3, ParseDosPath("..\\X").value), 2u);
  EXPECT_EQ(KeptOfCurrent(1, ParseDosPath("..\\..\\..\\X").value), 0u);
  EXPECT_EQ(KeptOfCurrent(3, ParseDosPath("\\X").value), 0u);
  EXPECT_EQ(KeptOfCurrent(3, ParseDosPath("X").value), 3u);
}

TEST(ParseSearchPatternTest, DirectoryAndNamePattern) {
  struct Case {
    const char* pattern;
    DosError error;
    bool from_root;
    const char* directory;
    const char* name;
  } cases[] = {
      {"*.*", DosError::None, false, "", "*.*"},
      {"SUB\\*.*", DosError::None, false, "<SUB>", "*.*"},
      {"sub/*.bbs", DosError::None, false, "<sub>", "*.bbs"},
      {"C:\\UP\\*.ZIP", DosError::None, true, "<UP>", "*.ZIP"},
      {"C:*.TXT", DosError::None, false, "", "*.TXT"},
      {"\\*.*", DosError::None, true, "", "*.*"},
      {"D:*.*", DosError::PathNotFound, false, "", "*.*"},
      {"D:\\X\\*.*", DosError::PathNotFound, false, "", "*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const SearchPatternParts parts = ParseSearchPattern(c.pattern);
    EXPECT_EQ(parts.error, c.error);
    EXPECT_EQ(parts.name, c.name);
    if (parts.error != DosError::None) continue;
    EXPECT_EQ(parts.directory.from_root, c.from_root);
    EXPECT_EQ(Joined(parts.directory.names), c.directory);
  }
}

// The choice when the name as written is not there.
TEST(ChooseSpellingTest, FirstInByteOrderOfTheNamesEqualIgnoringCase) {
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    const char* chosen;
  } cases[] = {
      {"NEW.TXT", {"new.txt"}, "new.txt"},
      {"NEW.TXT", {"new.txt", "New.Txt", "NEW.txt"}, "NEW.txt"},
      {"NEW.TXT", {}, ""},
      {"NEW.TXT", {"NEW-TXT", "NEWATXT"}, ""},
      {"SUB", {"sub", "Sub"}, "Sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseSpelling(c.name, c.candidates), c.chosen);
  }
}

}  // namespace
}  // namespace velto
