#include "platform/posix/place_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/test_tree_testing.h"

namespace velto::posix {
namespace {

int OpenDirectory(const std::string& path) {
  return open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The place's path is asked of the system once per directory entered: a rename since leaves
// the name the run makes its full paths by; a removal is told at once, every time it is asked.
TEST(RunPlaceTest, ThePathIsTheNameFirstGivenUntilAnotherDirectoryIsEntered) {
  TestTree tree;
  tree.Directory("up");
  tree.Directory("down");
  RunPlace place(OpenDirectory(tree.Path("up")), tree.Path("up"));
  ASSERT_EQ(place.Path(), tree.Path("up"));
  ASSERT_EQ(std::rename(tree.Path("up").c_str(), tree.Path("moved").c_str()), 0);
  EXPECT_EQ(place.Path(), tree.Path("up"));

  place.Enter(OpenDirectory(tree.Path("moved")), tree.Path("moved"));
  EXPECT_EQ(place.Path(), tree.Path("moved"));
  std::filesystem::remove_all(tree.Path("moved"));
  errno = 0;
  EXPECT_EQ(place.Path(), "");
  EXPECT_EQ(errno, ENOENT);

  place.Enter(OpenDirectory(tree.Path("down")), tree.Path("down"));
  EXPECT_EQ(place.Path(), tree.Path("down"));
}

}  // namespace
}  // namespace velto::posix
