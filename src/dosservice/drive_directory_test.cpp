#include "dosservice/drive_directory.h"

#include <gtest/gtest.h>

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

TEST(DriveDirectoryTest, SelectDriveTakesTheLowFiveBitsLessOne) {
  struct Case {
    std::string text;
    std::uint8_t drive;
  } cases[] = {
      {"A:", 0},          {"a", 0},
      {"C:\\UPLOADS", 2}, {"d:", 3},
      {"D:", 3},          {"Z", 25},
      {"z", 25},          {".", 13},
      {"0", 15},          {"9", 24},
      {":", 25},          {"\\", 27},
      {" ", 255},         {std::string(1, '\0'), 255},
      {"@", 255},         {"`", 255},
      {"\xC3", 2},        {"", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    MemoryFileSystem fs;
    SelectDrive(fs, c.text);
    ASSERT_EQ(fs.SelectedDisks().size(), 1u);
    EXPECT_EQ(fs.SelectedDisks()[0], c.drive);
    EXPECT_EQ(fs.GetCurrentDrive(), MemoryFileSystem::kDriveC);
  }
}

}  // namespace
}  // namespace velto
