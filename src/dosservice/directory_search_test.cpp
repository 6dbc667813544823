#include "dosservice/directory_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/memory/file_system_memory.h"

namespace velto {
namespace {

class DirectorySearchTest : public ::testing::Test {
 protected:
  // The names a whole walk yields, with the error that ended it.
  std::vector<std::string> Walk() {
    std::vector<std::string> names;
    DosStatus found = search.FindFirstEntry();
    for (; found.ok(); found = search.FindNextEntry()) names.emplace_back(search.GetEntryName());
    last_error = found.error;
    return names;
  }
  // The one entry of a directory holding only `name`, as the search gives it.
  template <class Read>
  static void WithOneEntry(std::string_view name, const FileStamp& stamp, Read read) {
    MemoryFileSystem one;
    one.AddFile(name, "", stamp);
    DirectorySearch walk(one);
    ASSERT_TRUE(walk.FindFirstEntry().ok());
    read(walk);
  }

  MemoryFileSystem fs;
  DirectorySearch search{fs};
  DosError last_error = DosError::None;
};

TEST_F(DirectorySearchTest, OrdinaryFilesOnlyInByteOrderOfTheGivenName) {
  fs.AddFile("C:\\UP\\zeta.txt", "");
  fs.AddFile("C:\\UP\\B.TXT", "");
  fs.AddFile("C:\\UP\\RO.TXT", "", {.attribute = kAttrReadOnly});
  fs.AddFile("C:\\UP\\HID.TXT", "", {.attribute = kAttrHidden});
  fs.AddFile("C:\\UP\\SYS.TXT", "", {.attribute = kAttrSystem});
  fs.AddFile("C:\\UP\\.profile", "");
  fs.AddDirectory("C:\\UP\\SUB");
  fs.AddDevice("C:\\UP\\FIFO");
  fs.SetCurrentDirectoryForTest("\\UP");
  EXPECT_EQ(Walk(), (std::vector<std::string>{"B.TXT", "RO.TXT", "ZETA.TXT"}));
  EXPECT_EQ(last_error, DosError::NoMoreFiles);
}

TEST_F(DirectorySearchTest, EndsOfTheWalk) {
  fs.AddDirectory("C:\\EMPTY\\SUB");
  fs.AddFile("C:\\EMPTY\\HID", "", {.attribute = kAttrHidden});
  fs.AddFile("C:\\ONE\\README", "");
  fs.SetCurrentDirectoryForTest("C:\\EMPTY");
  EXPECT_TRUE(Walk().empty());
  EXPECT_NE(last_error, DosError::None);

  fs.SetCurrentDirectoryForTest("C:\\ONE");
  EXPECT_EQ(Walk(), std::vector<std::string>{"README"});
  EXPECT_EQ(last_error, DosError::NoMoreFiles);
  EXPECT_EQ(fs.CallCount(FsCall::NextFile), 1u);
  EXPECT_EQ(search.GetEntryName(), "README");  // the end leaves the last entry found

  // A new search starts afresh.
  EXPECT_EQ(Walk(), std::vector<std::string>{"README"});
}

TEST_F(DirectorySearchTest, RefusedFindGivesItsErrorCode) {
  fs.AddFile("C:\\A.TXT", "");
  fs.FailCall(FsCall::FirstFile, 1, DosError::PathNotFound);
  fs.FailCall(FsCall::NextFile, 1, DosError::FileNotFound);
  EXPECT_EQ(search.FindFirstEntry().error, DosError::PathNotFound);
  EXPECT_TRUE(search.FindFirstEntry().ok());
  EXPECT_EQ(search.FindNextEntry().error, DosError::FileNotFound);
  EXPECT_EQ(search.GetEntryName(), "A.TXT");  // a refusal leaves the last entry found
}

TEST_F(DirectorySearchTest, EntryNameAsGivenNeverCut) {
  for (const char* name : {"ABCDEFGH.TXT", "README", "A.B", "A LONG NAME.TEXT"}) {
    SCOPED_TRACE(name);
    WithOneEntry(name, {},
                 [name](const DirectorySearch& walk) { EXPECT_EQ(walk.GetEntryName(), name); });
  }
}

TEST_F(DirectorySearchTest, EntryFieldsUnpackTheWords) {
  struct Case {
    std::uint16_t date, time;
    std::uint64_t size;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {0xFF9F, 0xBF7D, 65535, 2107, 12, 31, 23, 59, 58},
      {0x0021, 0x0000, 65536, 1980, 1, 1, 0, 0, 0},
      {0xFFFF, 0xFFFF, 5'000'000'000, 2107, 15, 31, 31, 63, 62},
      {0x0000, 0x8000, 0, 1980, 0, 0, 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.date << " " << c.time);
    WithOneEntry("F", {.date = c.date, .time = c.time, .size = c.size},
                 [&c](const DirectorySearch& walk) {
                   const EntryDate date = walk.GetEntryDate();
                   const EntryTime time = walk.GetEntryTime();
                   EXPECT_EQ(date.year, c.year);
                   EXPECT_EQ(date.month, c.month);
                   EXPECT_EQ(date.day, c.day);
                   EXPECT_EQ(time.hour, c.hour);
                   EXPECT_EQ(time.minute, c.minute);
                   EXPECT_EQ(time.second, c.second);
                   EXPECT_EQ(walk.GetEntrySize(), c.size);
                 });
  }
}

// Each entry keeps its own answer: one the skip function named comes undescribed, the next
// one described again, whatever the entry before was.
TEST_F(DirectorySearchTest, EachEntryTellsWhetherItWasDescribed) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
    fs.AddFile(std::string("C:\\UP\\") + name, "", {.size = 7});
  }
  fs.SetCurrentDirectoryForTest("\\UP");
  const auto skipped = [](const EntryName& name) {
    return name.given == "B.TXT" || name.given == "C.TXT";
  };
  std::vector<std::pair<std::string, bool>> seen;
  for (DosStatus found = search.FindFirstEntry(skipped); found.ok();
       found = search.FindNextEntry()) {
    seen.emplace_back(search.GetEntryName(), search.EntryDescribed());
    EXPECT_EQ(search.GetEntrySize(), search.EntryDescribed() ? 7u : 0u);
    EXPECT_TRUE(search.DetailsAsked()) << search.GetEntryName();
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{
                      {"A.TXT", true}, {"B.TXT", false}, {"C.TXT", false}, {"D.TXT", true}}));
  // Without a skip function every entry is described.
  for (DosStatus found = search.FindFirstEntry(); found.ok(); found = search.FindNextEntry()) {
    EXPECT_TRUE(search.EntryDescribed()) << search.GetEntryName();
    EXPECT_FALSE(search.DetailsAsked()) << search.GetEntryName();
  }
}

TEST_F(DirectorySearchTest, DeviceFailureInAFindStopsTheRun) {
  fs.FailCall(FsCall::FirstFile, 1, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  try {
    search.FindFirstEntry();
    FAIL() << "the device failure did not stop the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.error, RunError::DiskNotReady);
  }
}

}  // namespace
}  // namespace velto
