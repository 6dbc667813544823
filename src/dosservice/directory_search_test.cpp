#include "dosservice/directory_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system_memory.h"
#include "platform/throwing_handler_testing.h"

namespace velto {
namespace {

class DirectorySearchTest : public ::testing::Test {
 protected:
  // The names a whole walk yields, with the result that ended it.
  std::vector<std::string> Walk(const std::string& pattern, std::int16_t attribute = 0) {
    std::vector<std::string> names;
    std::int16_t result = 0;
    search.FindFirstEntry(pattern, attribute, result);
    while (result == 0) {
      std::string name(12, ' ');
      std::int16_t count = 0;
      search.GetEntryName(name, count);
      names.push_back(name.substr(0, static_cast<std::size_t>(count)));
      search.FindNextEntry(result);
    }
    last_result = result;
    return names;
  }

  MemoryFileSystem fs;
  DirectorySearch search{fs};
  std::int16_t last_result = 0;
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
  EXPECT_EQ(Walk(std::string("*.*") + '\0'),
            (std::vector<std::string>{"B.TXT", "RO.TXT", "ZETA.TXT"}));
  EXPECT_EQ(last_result, 18);
  // The attribute is handed on whole: with the directory bit the directory comes too.
  EXPECT_EQ(Walk("*.*", kAttrDirectory),
            (std::vector<std::string>{"B.TXT", "RO.TXT", "SUB", "ZETA.TXT"}));
}

TEST_F(DirectorySearchTest, EndsOfTheWalk) {
  fs.AddDirectory("C:\\EMPTY\\SUB");
  fs.AddFile("C:\\EMPTY\\HID", "", {.attribute = kAttrHidden});
  fs.AddFile("C:\\ONE\\README", "");
  fs.SetCurrentDirectoryForTest("C:\\EMPTY");
  EXPECT_TRUE(Walk("*.*").empty());
  EXPECT_NE(last_result, 0);

  fs.SetCurrentDirectoryForTest("C:\\ONE");
  EXPECT_EQ(Walk("*.*"), std::vector<std::string>{"README"});
  EXPECT_EQ(last_result, 18);
  EXPECT_EQ(fs.CallCount(FsCall::FindNext), 1u);

  EXPECT_TRUE(Walk("C:\\NODIR\\*.*").empty());
  EXPECT_EQ(last_result, 3);
  // A new search starts afresh.
  EXPECT_EQ(Walk(std::string("*.*\0NOTREAD", 11)), std::vector<std::string>{"README"});
}

TEST_F(DirectorySearchTest, EmptyPatternSearchesNothing) {
  fs.AddFile("C:\\A.TXT", "");
  for (const std::string& pattern : {std::string(), std::string(1, '\0') + "*.*"}) {
    std::int16_t result = 0;
    search.FindFirstEntry(pattern, 0, result);
    EXPECT_EQ(result, -1);
  }
  EXPECT_EQ(fs.CallCount(FsCall::FindFirst), 0u);
}

TEST_F(DirectorySearchTest, RefusedFindGivesItsErrorCode) {
  fs.AddFile("C:\\A.TXT", "");
  fs.FailCall(FsCall::FindFirst, 1, DosError::PathNotFound);
  fs.FailCall(FsCall::FindNext, 1, DosError::FileNotFound);
  std::int16_t result = 0;
  search.FindFirstEntry("*.*", 0, result);
  EXPECT_EQ(result, 3);
  search.FindFirstEntry("*.*", 0, result);
  EXPECT_EQ(result, 0);
  search.FindNextEntry(result);
  EXPECT_EQ(result, 2);
}

TEST_F(DirectorySearchTest, EntryNameIntoTheText) {
  struct Case {
    const char* entry;
    std::string text;
    std::string expected;
    std::int16_t count;
  } cases[] = {
      {"ABCDEFGH.TXT", std::string(12, ' '), "ABCDEFGH.TXT", 12},
      {"README", std::string(12, ' '), "README      ", 6},
      {"A.B", std::string(12, ' '), "A.B         ", 3},
      {"A.B", std::string(14, '-'), "A.B-----------", 3},
      {"README", std::string(11, ' '), std::string(11, ' '), -1},
      {"README", "", "", -1},
      {"A LONG NAME.TEXT", std::string(12, ' '), "A LONG NAME.TEXT", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    MemoryFileSystem one;
    one.AddFile(c.entry, "");
    DirectorySearch walk(one);
    std::int16_t result = 1;
    walk.FindFirstEntry("*.*", 0, result);
    ASSERT_EQ(result, 0);
    std::string text = c.text;
    std::int16_t count = 0;
    walk.GetEntryName(text, count);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(DirectorySearchTest, EntryFieldsUnpackTheWords) {
  struct Case {
    std::uint16_t date, time;
    std::uint64_t size;
    std::int16_t year, month, day, hour, minute, second;
  } cases[] = {
      {0xFF9F, 0xBF7D, 65535, 2107, 12, 31, 23, 59, 58},
      {0x0021, 0x0000, 65536, 1980, 1, 1, 0, 0, 0},
      {0xFFFF, 0xFFFF, 5'000'000'000, 2107, 15, 31, 31, 63, 62},
      {0x0000, 0x8000, 0, 1980, 0, 0, 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.date << " " << c.time);
    MemoryFileSystem one;
    one.AddFile("F", "", {.date = c.date, .time = c.time, .size = c.size});
    DirectorySearch walk(one);
    std::int16_t result = 1;
    walk.FindFirstEntry("F", 0, result);
    ASSERT_EQ(result, 0);
    std::int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::uint64_t size = 0;
    walk.GetEntryDate(month, day, year);
    walk.GetEntryTime(hour, minute, second);
    walk.GetEntrySize(size);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(size, c.size);
  }
}

TEST_F(DirectorySearchTest, DeviceFailureInAFindStopsTheCall) {
  ThrowingHandler handler;
  fs.SetCriticalErrorHandler(&handler);
  fs.FailCall(FsCall::FindFirst, 1, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  std::int16_t result = 7;
  EXPECT_THROW(search.FindFirstEntry("*.*", 0, result), CriticalSeen);
  EXPECT_EQ(result, 7);
}

}  // namespace
}  // namespace velto
