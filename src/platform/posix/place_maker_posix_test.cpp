#include "platform/posix/place_maker_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/place_round_testing.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/test_tree_testing.h"

namespace velto {
namespace {

using posix::WorkingDirectory;

// Each test runs in a fresh directory that is the working directory when the maker is made.
class PosixPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = WorkingDirectory();
    PlantAreas(tree_);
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
// names there (the file system by the full paths made there): every round sees its own directory,
// never the other's, and the process's working directory never moves.
TEST_F(PosixPlacesTest, PlacesOnThreadsEachKeepTheirOwnDirectory) {
  ExpectEachSawItsOwn(RoundsOnThreads(*maker_, DosSpelling(tree_.root()), 100), RootAsDos());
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
  EXPECT_EQ(FirstBytes(second->file_system(), InPlace(second->file_system(), "START.TXT")),
            "start");
  const DosResult<PlainPlace> located = second->lines_file().Locate("START.TXT");
  EXPECT_TRUE(located.ok() && located.value.file.has_value());
  EXPECT_EQ(second->lines_file().Anchor("NEW.LIN"), tree_.Path("NEW.LIN"));
  if (second->archives().Prepare().ok()) {
    EXPECT_EQ(second->archives().Describe("ONE.TXT", [] { return true; }).value.trouble,
              "cannot be opened: No such file or directory");
  }
  EXPECT_EQ(FirstBytes(first->file_system(), InPlace(first->file_system(), "ONE.TXT")), "games");
}

}  // namespace
}  // namespace velto
