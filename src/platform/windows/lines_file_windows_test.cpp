#include "platform/windows/lines_file_windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/windows/place_windows.h"
#include "platform/windows/test_tree_testing.h"

namespace velto {
namespace {

// Where a lines file's path leads: only a missing file or folder is no file; a look Windows
// refuses (a name no file can have) is that refusal, never taken for a missing file.
TEST(WindowsLinesFileTest, OnlyAMissingNameIsNoFile) {
  TestTree tree;
  tree.File("LINES.TXT", "x");
  windows::RunPlace place;
  const std::unique_ptr<LinesFile> lines = MakeWindowsLinesFile(place);

  const DosResult<PlainPlace> there = lines->Locate(tree.Path("LINES.TXT"));
  ASSERT_TRUE(there.ok());
  EXPECT_TRUE(there.value.file.has_value());
  for (const std::string missing : {"NONE.TXT", "NONE\\LINES.TXT"}) {
    SCOPED_TRACE(missing);
    const DosResult<PlainPlace> located = lines->Locate(tree.Path(missing));
    EXPECT_TRUE(located.ok());
    EXPECT_FALSE(located.value.file.has_value());
  }
  const DosResult<PlainPlace> refused = lines->Locate(tree.Path("A<B|C"));
  EXPECT_FALSE(refused.ok());
  EXPECT_FALSE(DeviceFailureOf(refused.error));
}

}  // namespace
}  // namespace velto
