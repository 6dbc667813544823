#include "platform/windows/place_maker_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/place_round_testing.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/test_tree_testing.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

using windows::Widen;

// Each test runs in a fresh directory that is the current directory when the maker is made;
// the current directory is put back at the end.
class WindowsPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = ProcessDirectory();
    PlantAreas(tree_);
    ASSERT_TRUE(SetCurrentDirectoryW(Widen(tree_.root()).c_str()));
  }
  void TearDown() override { SetCurrentDirectoryW(start_.c_str()); }

  // The tree's root as GetCurrentDirectory gives it: no drive, no leading backslash.
  std::string RootAsDos() const { return tree_.root().substr(3); }

  std::wstring start_;
  TestTree tree_;
};

// Two places on two threads at once, each entering its own directory and taking relative
// names there (the file system by the full paths made there): every round sees its own directory,
// never the other's, and the process's current directory never moves.
TEST_F(WindowsPlacesTest, PlacesOnThreadsEachKeepTheirOwnDirectory) {
  WindowsPlaceMaker maker;
  ExpectEachSawItsOwn(RoundsOnThreads(maker, tree_.root(), 50), RootAsDos());
  EXPECT_EQ(ProcessDirectory(), Widen(tree_.root()));
}

// A place starts where the process was when the maker was made: not where another place or
// the platform's own file system has gone since, nor where the process's directory is now.
TEST_F(WindowsPlacesTest, APlaceStartsAtTheStart) {
  WindowsPlaceMaker maker;
  const std::unique_ptr<PlacedSeams> first = maker.MakePlace();
  ASSERT_TRUE(first->file_system().EnterDirectory(InPlace(first->file_system(), "GAMES")).ok());
  const std::unique_ptr<FileSystem> own = MakeWindowsFileSystem();
  ASSERT_TRUE(own->EnterDirectory(InPlace(*own, "DOORS")).ok());
  ASSERT_TRUE(SetCurrentDirectoryW(Widen(tree_.Path("DOORS")).c_str()));

  const std::unique_ptr<PlacedSeams> second = maker.MakePlace();
  EXPECT_EQ(second->file_system().GetCurrentDirectory(0).value, RootAsDos());
  EXPECT_EQ(FirstBytes(second->file_system(), InPlace(second->file_system(), "START.TXT")),
            "start");
  const DosResult<PlainPlace> located = second->lines_file().Locate("START.TXT");
  EXPECT_TRUE(located.ok() && located.value.file.has_value());
  EXPECT_EQ(FirstBytes(first->file_system(), InPlace(first->file_system(), "ONE.TXT")), "games");
}

// Another drive's directory is the one the process held for it when the maker was made, and a
// place that enters a directory there moves no other place's.
TEST_F(WindowsPlacesTest, EachDriveStartsInItsDirectoryAtTheStart) {
  const char letter = SecondDriveLetter();
  if (letter == 0) GTEST_SKIP() << "VELTO_SECOND_DRIVE names no second drive";
  const auto drive = static_cast<std::uint8_t>(letter - 'A' + 1);
  const std::string root = std::string(1, letter) + ":\\";
  std::filesystem::create_directories(std::filesystem::path(root + "AREA\\SUB"));
  const std::wstring variable{L'=', static_cast<wchar_t>(letter), L':'};
  ASSERT_TRUE(SetEnvironmentVariableW(variable.c_str(), Widen(root + "AREA").c_str()));
  WindowsPlaceMaker maker;
  ASSERT_TRUE(SetEnvironmentVariableW(variable.c_str(), Widen(root).c_str()));

  const std::unique_ptr<PlacedSeams> first = maker.MakePlace();
  const std::unique_ptr<PlacedSeams> second = maker.MakePlace();
  EXPECT_EQ(first->file_system().GetCurrentDirectory(drive).value, "AREA");
  ASSERT_TRUE(first->file_system().EnterDirectory(root + "AREA\\SUB").ok());
  EXPECT_EQ(first->file_system().GetCurrentDirectory(drive).value, "AREA\\SUB");
  EXPECT_EQ(second->file_system().GetCurrentDirectory(drive).value, "AREA");
  SetEnvironmentVariableW(variable.c_str(), nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(root + "AREA"), ignored);
}

}  // namespace
}  // namespace velto
