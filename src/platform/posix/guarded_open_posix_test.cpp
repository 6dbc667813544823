#include "platform/posix/guarded_open_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/posix/path_posix.h"
#include "platform/posix/test_tree_testing.h"

namespace velto::posix {
namespace {

// A user that owns nothing here: the stranger.
constexpr uid_t kStranger = 4242;

// Each test works in tree/up, a directory every user may write, as the working directory.
class GuardedOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = WorkingDirectory();
    tree_.Directory("up/sub");
    tree_.File("mine.txt", "mine");
    tree_.File("up/sub/deep.txt", "deep");
    ASSERT_EQ(chmod(tree_.Path("up").c_str(), 01777), 0);
    ASSERT_EQ(chdir(tree_.Path("up").c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(start_.c_str()), 0); }

  // A link at `relative` to `target`, owned by the stranger; false when this user cannot give
  // a link away.
  bool StrangersLink(const std::string& target, const std::string& relative) {
    const std::string path = tree_.Path(relative);
    return symlink(target.c_str(), path.c_str()) == 0 &&
           lchown(path.c_str(), kStranger, kStranger) == 0;
  }
  // What opening `path` as a listing gives: the bytes, or the error and its reason.
  std::string Opened(const std::string& path) {
    const GuardedOpen opened =
        OpenGuarded(path, O_RDONLY, OpenedAs::Listing, ErrnoContext::Open, waits_, place_);
    if (opened.fd < 0) {
      return "error " + std::to_string(static_cast<int>(opened.error)) + " " + opened.reason;
    }
    char buffer[16];
    const ssize_t got = read(opened.fd, buffer, sizeof buffer);
    close(opened.fd);
    return got < 0 ? "unread" : std::string(buffer, static_cast<std::size_t>(got));
  }

  // The full path the path rule makes of `relative` in the run's directory, by the name the
  // system gives that directory now.
  std::string Here(const std::string& relative) const {
    return DosSpelling(place_.Path()) + "\\" + relative;
  }

  std::string start_;
  TestTree tree_;
  WaitCheckHolder waits_;
  RunPlace place_;  // the working directory
};

// The walk starts at the working directory for a full path below it, and from the root for
// any other: the same file and the same refusals, which name the same path, whichever start
// it took.
TEST_F(GuardedOpenTest, EveryStartFindsTheSameFileAndRefusesTheSameLinks) {
  if (!StrangersLink(tree_.Path("mine.txt"), "up/LINK.TXT") ||
      !StrangersLink(tree_.Path("up/sub"), "up/LINKDIR")) {
    GTEST_SKIP() << "this user cannot give a link to another user";
  }
  const std::string refused_file = "error 5 " + tree_.Path("up/LINK.TXT") +
                                   ": refused: a link owned by user 4242 in a directory others "
                                   "can write";
  const std::string refused_dir = "error 5 " + tree_.Path("up/LINKDIR") +
                                  ": refused: a link owned by user 4242 in a directory others "
                                  "can write";
  // Below the working directory as its names stand (walked from its descriptor), and from
  // the root, where "UP" is not the directory's own spelling "up".
  const std::string here = DosSpelling(tree_.Path("up"));
  const std::string top = DosSpelling(tree_.root());
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {here + "\\SUB\\DEEP.TXT", "deep"},
      {top + "\\UP\\SUB\\DEEP.TXT", "deep"},
      {top + "\\MINE.TXT", "mine"},
      {here + "\\LINK.TXT", refused_file},
      {top + "\\UP\\LINK.TXT", refused_file},
      {here + "\\LINKDIR\\DEEP.TXT", refused_dir},
      {top + "\\UP\\LINKDIR\\DEEP.TXT", refused_dir},
      {here + "\\MISSING\\DEEP.TXT", "error 3 " + tree_.Path("up/MISSING") + " does not exist"},
      {top + "\\UP\\MISSING\\DEEP.TXT", "error 3 " + tree_.Path("up/MISSING") + " does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Opened(c.path), c.expected);
  }
}

// A path from the root that names the working directory in other letters is looked up name
// by name, as typed first: found when it is the one spelling there.
TEST_F(GuardedOpenTest, WorkingDirectoryInOtherLettersIsLookedUp) {
  std::string upper = tree_.Path("up");
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ(Opened(DosSpelling(upper) + "\\SUB\\DEEP.TXT"), "deep");
}

// The working directory renamed or removed since it was entered: a full path made in it, by
// the name the system gives it now, goes on from where the run is, and none when it has none.
TEST_F(GuardedOpenTest, WorkingDirectoryMovedOrRemoved) {
  ASSERT_EQ(rename(tree_.Path("up").c_str(), tree_.Path("moved").c_str()), 0);
  EXPECT_EQ(Opened(Here("SUB\\DEEP.TXT")), "deep");
  EXPECT_EQ(Opened(DosSpelling(tree_.Path("moved")) + "\\SUB\\DEEP.TXT"), "deep");
  const GuardedOpen directory = OpenGuardedDirectory(Here("SUB"), waits_, place_);
  ASSERT_GE(directory.fd, 0);
  struct stat opened, expected;
  ASSERT_EQ(fstat(directory.fd, &opened), 0);
  close(directory.fd);
  ASSERT_EQ(stat(tree_.Path("moved/sub").c_str(), &expected), 0);
  EXPECT_EQ(opened.st_ino, expected.st_ino);

  std::filesystem::remove_all(tree_.Path("moved"));
  EXPECT_NE(Opened(Here("SUB\\DEEP.TXT")).substr(0, 6), "deep");
  EXPECT_LT(OpenGuardedDirectory(Here("SUB"), waits_, place_).fd, 0);
}

}  // namespace
}  // namespace velto::posix
