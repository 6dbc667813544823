#include "dosservice/drive_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system_memory.h"

namespace velto {
namespace {

TEST(DriveDirectoryTest, DriveLetterReplacesOnlyTheFirstCharacter) {
  MemoryFileSystem fs;
  std::string text = "x:\\";
  GetDriveLetter(fs, text);
  EXPECT_EQ(text, "C:\\");
}

TEST(DriveDirectoryTest, CurrentDirectoryIntoTheText) {
  const std::string deep63 = std::string(59, 'D') + "\\SUB";  // 63 characters
  const std::string deep70 = std::string(66, 'D') + "\\SUB";  // 70 characters
  struct Case {
    std::string directory;
    std::string expected;
    std::int16_t length;
  } cases[] = {
      {"", std::string(1, '\0') + std::string(63, ' '), 0},
      {"BBS\\FILES", "BBS\\FILES" + std::string(1, '\0') + std::string(54, ' '), 9},
      {deep63, deep63 + std::string(1, '\0'), 63},
      // Longer than DOS allows: the text widens to hold the path and its NUL.
      {deep70, deep70 + std::string(1, '\0'), 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    MemoryFileSystem fs;
    if (!c.directory.empty()) fs.AddDirectory(c.directory);
    fs.SetCurrentDirectoryForTest("\\" + c.directory);
    std::string text(64, ' ');
    std::int16_t length = -5;
    GetCurrentDir(fs, text, length);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(length, c.length);
  }
}

TEST(DriveDirectoryTest, RefusedServiceLeavesTheTextAndMeasuresIt) {
  struct Case {
    std::string text;
    std::int16_t length;
  } cases[] = {
      {std::string(64, ' '), 63},
      {"ABCDE" + std::string(1, '\0') + std::string(58, ' '), 5},
      {std::string(64, ' ') + std::string(1, '\0'), 63},  // a NUL past the 64th does not count
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddDirectory("BBS");
    fs.SetCurrentDirectoryForTest("BBS");
    fs.FailCall(FsCall::GetCurrentDirectory, 1, DosError::InvalidDrive);
    std::string text = c.text;
    std::int16_t length = -5;
    GetCurrentDir(fs, text, length);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(length, c.length);
  }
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
