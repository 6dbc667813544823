#include "platform/posix/lines_file_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/posix/place_posix.h"
#include "platform/posix/test_tree_testing.h"

namespace velto {
namespace {

// Where a lines file's path leads: only a missing name is no file; a look the system refuses
// is that refusal, never taken for a missing file.
TEST(PosixLinesFileTest, OnlyAMissingNameIsNoFile) {
  TestTree tree;
  tree.File("lines.txt", "x");
  ASSERT_EQ(symlink(tree.Path("loop").c_str(), tree.Path("loop").c_str()), 0);
  posix::RunPlace place;
  const std::unique_ptr<LinesFile> lines = MakePosixLinesFile(place);

  const DosResult<PlainPlace> there = lines->Locate(tree.Path("lines.txt"));
  ASSERT_TRUE(there.ok());
  EXPECT_TRUE(there.value.file.has_value());
  EXPECT_TRUE(there.value.folder.has_value());
  for (const std::string missing : {"none.txt", "none/lines.txt", "lines.txt/x"}) {
    SCOPED_TRACE(missing);
    const DosResult<PlainPlace> located = lines->Locate(tree.Path(missing));
    EXPECT_TRUE(located.ok());
    EXPECT_FALSE(located.value.file.has_value());
  }
  for (const std::string refused : {"loop", "loop/lines.txt"}) {
    SCOPED_TRACE(refused);
    const DosResult<PlainPlace> located = lines->Locate(tree.Path(refused));
    EXPECT_FALSE(located.ok());
    EXPECT_FALSE(DeviceFailureOf(located.error));
  }
}

}  // namespace
}  // namespace velto
