#include "platform/posix/place_maker_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/file_system_posix.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/test_tree_testing.h"

namespace velto {
namespace {

using posix::WorkingDirectory;

std::string DosSpelling(std::string posix_path) {
  std::replace(posix_path.begin(), posix_path.end(), '/', '\\');
  return "C:" + posix_path;
}

// The full path the path rule makes of `relative` in the file system's current directory (its
// place's own): the file system takes full paths only.
std::string InPlace(FileSystem& files, const std::string& relative) {
  return "C:\\" + files.GetCurrentDirectory(0).value + "\\" + relative;
}

// What a place saw, in one of its rounds, of the directory it entered.
struct Seen {
  std::string current;             // GetCurrentDirectory, as DOS gives it
  std::vector<std::string> names;  // ListDirectory, sorted
  std::string bytes;               // ONE.TXT, opened by its full path made there
  bool located = false;            // the lines file found ONE.TXT by its relative name
  std::string trouble;             // the archive reader's word on ONE.TXT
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

// One round in a place: back to `root`, then into `directory` by the full path made of its
// relative name there, and every seam asked about a name there.
Seen Round(PlacedSeams& place, const std::string& root, const std::string& directory) {
  Seen seen;
  FileSystem& files = place.file_system();
  if (!files.EnterDirectory(DosSpelling(root)).ok()) seen.refusal = "enter root";
  if (!files.EnterDirectory(InPlace(files, directory)).ok()) seen.refusal = "enter " + directory;
  seen.current = files.GetCurrentDirectory(0).value;
  DirectoryListing listing;
  if (!files.ListDirectory(listing).ok()) seen.refusal = "list";
  for (std::size_t i = 0; i < listing.size(); ++i) seen.names.emplace_back(listing.Name(i));
  std::sort(seen.names.begin(), seen.names.end());
  seen.bytes = Whole(files, InPlace(files, "ONE.TXT"));
  const DosResult<PlainPlace> located = place.lines_file().Locate("ONE.TXT");
  seen.located = located.ok() && located.value.file.has_value();
  const DosResult<ArchiveDescription> described =
      place.archives().Describe("ONE.TXT", [] { return true; });
  seen.trouble = described.value.trouble;
  return seen;
}

// Each test runs in a fresh directory that is the working directory when the maker is made.
class PosixPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = WorkingDirectory();
    tree_.File("START.TXT", "start");
    tree_.Directory("GAMES");
    tree_.File("GAMES/ONE.TXT", "games");
    tree_.File("GAMES/DOOM.ZIP", "doom");
    tree_.Directory("DOORS");
    tree_.File("DOORS/ONE.TXT", "doors");
    tree_.File("DOORS/LORD.ZIP", "lord");
    ASSERT_EQ(chdir(tree_.root().c_str()), 0);
    maker_ = std::make_unique<PosixPlaceMaker>();
  }
  void TearDown() override { ASSERT_EQ(chdir(start_.c_str()), 0); }

  // The current directory of a place at the tree's root, as DOS gives it.
  std::string RootAsDos() const { return DosSpelling(tree_.root()).substr(3); }

  std::string start_;
  TestTree tree_;
  std::unique_ptr<PosixPlaceMaker> maker_;
};

// Two places on two threads at once, each entering its own directory and taking relative
// names there: every round sees its own directory, never the other's, and the process's
// working directory never moves.
TEST_F(PosixPlacesTest, PlacesOnThreadsEachKeepTheirOwnDirectory) {
  const struct Area {
    std::string directory;
    std::vector<std::string> names;
    std::string bytes;
  } areas[] = {
      {"GAMES", {"DOOM.ZIP", "ONE.TXT"}, "games"},
      {"DOORS", {"LORD.ZIP", "ONE.TXT"}, "doors"},
  };
  constexpr int kRounds = 100;
  std::vector<std::vector<Seen>> seen(std::size(areas));
  std::vector<std::thread> threads;
  for (std::size_t a = 0; a < std::size(areas); ++a) {
    threads.emplace_back([&, a] {
      const std::unique_ptr<PlacedSeams> place = maker_->MakePlace();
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
      EXPECT_EQ(round.trouble, "");  // opened, and no archive
    }
  }
  EXPECT_EQ(WorkingDirectory(), tree_.root());
}

// A place starts where the process was when the maker was made: not where another place or
// the platform's own file system has gone since, nor where the working directory is now.
TEST_F(PosixPlacesTest, APlaceStartsAtTheStart) {
  const std::unique_ptr<PlacedSeams> first = maker_->MakePlace();
  ASSERT_TRUE(first->file_system().EnterDirectory(InPlace(first->file_system(), "GAMES")).ok());
  const std::unique_ptr<FileSystem> own = MakePosixFileSystem();
  ASSERT_TRUE(own->EnterDirectory(InPlace(*own, "DOORS")).ok());
  ASSERT_EQ(chdir("DOORS"), 0);

  const std::unique_ptr<PlacedSeams> second = maker_->MakePlace();
  EXPECT_EQ(second->file_system().GetCurrentDirectory(0).value, RootAsDos());
  EXPECT_EQ(Whole(second->file_system(), InPlace(second->file_system(), "START.TXT")), "start");
  const DosResult<PlainPlace> located = second->lines_file().Locate("START.TXT");
  EXPECT_TRUE(located.ok() && located.value.file.has_value());
  EXPECT_EQ(second->lines_file().Anchor("NEW.LIN"), tree_.Path("NEW.LIN"));
  if (second->archives().Prepare().ok()) {
    EXPECT_EQ(second->archives().Describe("ONE.TXT", [] { return true; }).value.trouble,
              "cannot be opened: No such file or directory");
  }
  EXPECT_EQ(Whole(first->file_system(), InPlace(first->file_system(), "ONE.TXT")), "games");
}

}  // namespace
}  // namespace velto
