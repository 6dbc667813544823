#include "platform/windows/place_maker_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/file_system_windows.h"
#include "platform/windows/test_tree_testing.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

using windows::Widen;

std::wstring ProcessDirectory() {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, path);
  return std::wstring(path, length);
}

// What a place saw, in one of its rounds, of the directory it entered.
struct Seen {
  std::string current;             // GetCurrentDirectory, as DOS gives it
  std::vector<std::string> names;  // ListDirectory, sorted
  std::string bytes;               // ONE.TXT, opened by its relative name
  bool located = false;            // the lines file found ONE.TXT by its relative name
  std::string refusal;             // the call that failed, when one did
};

// Reads a file whole; empty when it cannot be read.
std::string Whole(FileSystem& files, const std::string& path) {
  DosResult<OpenFile> file = files.OpenListing(path);
  if (!file.ok()) return {};
  char buffer[64];
  const DosResult<std::size_t> read = file.value->ReadAt(0, buffer);
  return std::string(buffer, read.value);
}

// One round in a place: back to `root`, then into `directory` by its relative name, and every
// seam asked about a relative name there.
Seen Round(PlacedSeams& place, const std::string& root, const std::string& directory) {
  Seen seen;
  FileSystem& files = place.file_system();
  if (!files.EnterDirectory(root).ok()) seen.refusal = "enter root";
  if (!files.EnterDirectory(directory).ok()) seen.refusal = "enter " + directory;
  seen.current = files.GetCurrentDirectory(0).value;
  DirectoryListing listing;
  if (!files.ListDirectory(listing).ok()) seen.refusal = "list";
  for (std::size_t i = 0; i < listing.size(); ++i) seen.names.emplace_back(listing.Name(i));
  std::sort(seen.names.begin(), seen.names.end());
  seen.bytes = Whole(files, "ONE.TXT");
  const DosResult<PlainPlace> located = place.lines_file().Locate("ONE.TXT");
  seen.located = located.ok() && located.value.file.has_value();
  return seen;
}

// Each test runs in a fresh directory that is the current directory when the maker is made;
// the current directory is put back at the end.
class WindowsPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = ProcessDirectory();
    tree_.File("START.TXT", "start");
    tree_.Directory("GAMES");
    tree_.File("GAMES\\ONE.TXT", "games");
    tree_.File("GAMES\\DOOM.ZIP", "doom");
    tree_.Directory("DOORS");
    tree_.File("DOORS\\ONE.TXT", "doors");
    tree_.File("DOORS\\LORD.ZIP", "lord");
    ASSERT_TRUE(SetCurrentDirectoryW(Widen(tree_.root()).c_str()));
  }
  void TearDown() override { SetCurrentDirectoryW(start_.c_str()); }

  // The tree's root as GetCurrentDirectory gives it: no drive, no leading backslash.
  std::string RootAsDos() const { return tree_.root().substr(3); }

  std::wstring start_;
  TestTree tree_;
};

// Two places on two threads at once, each entering its own directory and taking relative
// names there: every round sees its own directory, never the other's, and the process's
// current directory never moves.
TEST_F(WindowsPlacesTest, PlacesOnThreadsEachKeepTheirOwnDirectory) {
  WindowsPlaceMaker maker;
  const struct Area {
    std::string directory;
    std::vector<std::string> names;
    std::string bytes;
  } areas[] = {
      {"GAMES", {"DOOM.ZIP", "ONE.TXT"}, "games"},
      {"DOORS", {"LORD.ZIP", "ONE.TXT"}, "doors"},
  };
  constexpr int kRounds = 50;
  std::vector<std::vector<Seen>> seen(std::size(areas));
  std::vector<std::thread> threads;
  for (std::size_t a = 0; a < std::size(areas); ++a) {
    threads.emplace_back([&, a] {
      const std::unique_ptr<PlacedSeams> place = maker.MakePlace();
      for (int round = 0; round < kRounds; ++round) {
        seen[a].push_back(Round(*place, tree_.root(), areas[a].directory));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t a = 0; a < std::size(areas); ++a) {
    SCOPED_TRACE(areas[a].directory);
    for (const Seen& round : seen[a]) {
      EXPECT_EQ(round.refusal, "");
      EXPECT_EQ(round.current, RootAsDos() + "\\" + areas[a].directory);
      EXPECT_EQ(round.names, areas[a].names);
      EXPECT_EQ(round.bytes, areas[a].bytes);
      EXPECT_TRUE(round.located);
    }
  }
  EXPECT_EQ(ProcessDirectory(), Widen(tree_.root()));
}

// A place starts where the process was when the maker was made: not where another place or
// the platform's own file system has gone since, nor where the process's directory is now.
TEST_F(WindowsPlacesTest, APlaceStartsAtTheStart) {
  WindowsPlaceMaker maker;
  const std::unique_ptr<PlacedSeams> first = maker.MakePlace();
  ASSERT_TRUE(first->file_system().EnterDirectory("GAMES").ok());
  const std::unique_ptr<FileSystem> own = MakeWindowsFileSystem();
  ASSERT_TRUE(own->EnterDirectory("DOORS").ok());
  ASSERT_TRUE(SetCurrentDirectoryW(Widen(tree_.Path("DOORS")).c_str()));

  const std::unique_ptr<PlacedSeams> second = maker.MakePlace();
  EXPECT_EQ(second->file_system().GetCurrentDirectory(0).value, RootAsDos());
  EXPECT_EQ(Whole(second->file_system(), "START.TXT"), "start");
  const DosResult<PlainPlace> located = second->lines_file().Locate("START.TXT");
  EXPECT_TRUE(located.ok() && located.value.file.has_value());
  EXPECT_EQ(Whole(first->file_system(), "ONE.TXT"), "games");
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
