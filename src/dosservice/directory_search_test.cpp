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
    ASSERT_TRUE(walk.ReadEntryStatus().ok());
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
  // One read of the directory; no status, since no entry's status was asked for.
  EXPECT_EQ(fs.CallCount(FsCall::ListDirectory), 2u);
  EXPECT_EQ(fs.CallCount(FsCall::EntryStatus), 0u);
  EXPECT_EQ(search.GetEntryName(), "README");  // the end leaves the last entry found

  // A new search starts afresh.
  EXPECT_EQ(Walk(), std::vector<std::string>{"README"});
}

TEST_F(DirectorySearchTest, RefusedFindGivesItsErrorCode) {
  fs.AddFile("C:\\A.TXT", "");
  fs.FailCall(FsCall::ListDirectory, 1, DosError::PathNotFound);
  fs.FailCall(FsCall::EntryStatus, 1, DosError::PathNotFound);
  fs.FailCall(FsCall::EntryStatus, 2, DosError::AccessDenied);
  EXPECT_EQ(search.FindFirstEntry().error, DosError::PathNotFound);
  EXPECT_TRUE(search.FindFirstEntry().ok());
  // The directory gone is the walk's end; an entry that cannot be looked at is no file.
  EXPECT_EQ(search.ReadEntryStatus().error, DosError::PathNotFound);
  EXPECT_EQ(search.ReadEntryStatus().error, DosError::FileNotFound);
  EXPECT_EQ(search.GetEntryName(), "A.TXT");  // a refusal leaves the last entry found
  EXPECT_TRUE(search.ReadEntryStatus().ok());
  EXPECT_EQ(search.FindNextEntry().error, DosError::NoMoreFiles);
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

// An entry's status is read when asked for, once, and each entry's is its own: one not
// asked for has none, whatever the entry before had.
TEST_F(DirectorySearchTest, StatusIsReadOnlyForTheEntriesAskedAbout) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
    fs.AddFile(std::string("C:\\UP\\") + name, "", {.size = 7});
  }
  fs.SetCurrentDirectoryForTest("\\UP");
  std::vector<std::pair<std::string, std::uint64_t>> seen;
  for (DosStatus found = search.FindFirstEntry(); found.ok(); found = search.FindNextEntry()) {
    const std::string name(search.GetEntryName());
    if (name == "A.TXT" || name == "D.TXT") {
      ASSERT_TRUE(search.ReadEntryStatus().ok());
      ASSERT_TRUE(search.ReadEntryStatus().ok());
    }
    seen.emplace_back(name, search.GetEntrySize());
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::uint64_t>>{
                      {"A.TXT", 7}, {"B.TXT", 0}, {"C.TXT", 0}, {"D.TXT", 7}}));
  EXPECT_EQ(fs.CallCount(FsCall::EntryStatus), 2u);
}

// A link's status tells whether it is an ordinary file: one that leads nowhere is passed over,
// and its status is known without a second status call.
TEST_F(DirectorySearchTest, ALinkIsToldByItsStatus) {
  fs.AddFile("C:\\AREA\\TARGET.ZIP", "123");
  fs.AddLink("C:\\UP\\A.LNK", 1000, "AREA\\TARGET.ZIP");
  fs.AddLink("C:\\UP\\B.LNK", 1000, "AREA\\NOWHERE");
  fs.AddFile("C:\\UP\\C.TXT", "");
  fs.SetCurrentDirectoryForTest("\\UP");
  EXPECT_EQ(Walk(), (std::vector<std::string>{"A.LNK", "C.TXT"}));
  EXPECT_EQ(fs.CallCount(FsCall::EntryStatus), 2u);
  ASSERT_TRUE(search.FindFirstEntry().ok());
  EXPECT_EQ(search.GetEntrySize(), 3u);
  EXPECT_TRUE(search.ReadEntryStatus().ok());
  EXPECT_EQ(fs.CallCount(FsCall::EntryStatus), 3u);
}

TEST_F(DirectorySearchTest, DeviceFailureInAFindStopsTheRun) {
  fs.FailCall(FsCall::ListDirectory, 1, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  try {
    search.FindFirstEntry();
    FAIL() << "the device failure did not stop the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.error, RunError::DiskNotReady);
  }
}

// A device failure in an entry's status stops the run too, never passes for an entry gone.
TEST_F(DirectorySearchTest, DeviceFailureInAStatusStopsTheRun) {
  fs.AddFile("C:\\A.TXT", "");
  fs.FailCall(FsCall::EntryStatus, 1, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  ASSERT_TRUE(search.FindFirstEntry().ok());
  try {
    search.ReadEntryStatus();
    FAIL() << "the device failure did not stop the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.error, RunError::DiskNotReady);
  }
}

}  // namespace
}  // namespace velto
