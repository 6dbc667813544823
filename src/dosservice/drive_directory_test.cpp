#include "dosservice/drive_directory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/memory/file_system_memory.h"

namespace velto {
namespace {

TEST(DriveDirectoryTest, DriveLetterOfTheCurrentDrive) {
  MemoryFileSystem fs;
  EXPECT_EQ(GetDriveLetter(fs), 'C');
}

TEST(DriveDirectoryTest, CurrentDirectoryWithoutDriveAndLeadingBackslash) {
  const std::string deep70 = std::string(66, 'D') + "\\SUB";  // longer than DOS allows
  for (const std::string& directory : {std::string(), std::string("BBS\\FILES"), deep70}) {
    SCOPED_TRACE(directory);
    MemoryFileSystem fs;
    if (!directory.empty()) fs.AddDirectory(directory);
    fs.SetCurrentDirectoryForTest("\\" + directory);
    EXPECT_EQ(GetCurrentDir(fs), directory);
  }
}

TEST(DriveDirectoryTest, RefusedServiceTellsNoDirectory) {
  MemoryFileSystem fs;
  fs.AddDirectory("BBS");
  fs.SetCurrentDirectoryForTest("BBS");
  fs.FailCall(FsCall::GetCurrentDirectory, 1, DosError::InvalidDrive);
  EXPECT_EQ(GetCurrentDir(fs), std::nullopt);
}

TEST(DriveDirectoryTest, OnlyALetterAndAColonSelectADrive) {
  struct Case {
    std::string text;
    std::optional<std::uint8_t> drive;  // nullopt: no drive selected
  } cases[] = {
      {"A:", 0},
      {"a:", 0},
      {"C:\\UPLOADS", 2},
      {"d:", 3},
      {"D:FILES", 3},
      {"Z:", 25},
      {"z:\\", 25},
      {"a", std::nullopt},
      {"UPLOADS", {}},
      {".", {}},
      {"..\\UP", {}},
      {"0:", {}},
      {"::", {}},
      {"\\", {}},
      {"\\\\SERVER\\SHARE", {}},
      {" ", {}},
      {std::string("\0:", 2), {}},
      {"@:", {}},
      {"`:", {}},
      {"[:", {}},
      {"\xC3:", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    MemoryFileSystem fs;
    fs.EnterDirectory(c.text);
    if (c.drive) {
      ASSERT_EQ(fs.SelectedDisks().size(), 1u);
      EXPECT_EQ(fs.SelectedDisks()[0], *c.drive);
    } else {
      EXPECT_TRUE(fs.SelectedDisks().empty());
    }
    EXPECT_EQ(fs.GetCurrentDrive(), kDriveC);
  }
}

}  // namespace
}  // namespace velto
