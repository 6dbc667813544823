#include "reconcile/name_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/file_system_memory.h"

namespace velto {
namespace {

// Notes the statement the run stands at, and can stop the run there as a break would.
class RecordingCheck : public StatementCheck {
 public:
  void Before(Statement statement) override {
    last = statement;
    if (break_at && *break_at == statement && --break_after == 0) {
      throw RunStop{StopKind::Break, 0, 0};
    }
  }
  Statement last = Statement::SplitCommandLine;
  std::optional<Statement> break_at;
  int break_after = 1;
};

// Device failures come back as the run-time error a critical-error handler would give.
class ThrowingHandler : public CriticalErrorHandler {
 public:
  [[noreturn]] void OnCriticalError(const CriticalFault&) override {
    RaiseRunError(run_error::kDiskNotReady);
  }
};

class LoadNameTableTest : public ::testing::Test {
 protected:
  LoadNameTableTest() {
    fs.SetCriticalErrorHandler(&handler);
    fs.AddDirectory("C:\\UPLOADS");
    fs.SetCurrentDirectoryForTest("C:\\UPLOADS");
  }

  // The run-time error the load stops with, or nothing.
  std::optional<int> Load(const std::string& path = "DIR01.LST") {
    try {
      LoadNameTable(fs, check, path, *table, [this] {
        // The reading indicator follows the store of the item's key.
        stored.push_back(table->slots[static_cast<std::size_t>(table->LineCount)]);
      });
    } catch (const RunStop& stop) {
      return stop.number;
    }
    return std::nullopt;
  }

  int LastLabel() const { return StatementLabel(check.last); }

  ThrowingHandler handler;
  MemoryFileSystem fs;
  RecordingCheck check;
  std::unique_ptr<NameTable> table = std::make_unique<NameTable>();
  std::vector<std::string> stored;
};

TEST_F(LoadNameTableTest, StoresEachKeyInItsSlotAndClosesTheFile) {
  fs.AddFile("C:\\UPLOADS\\Dir01.lst", "FOO.ZIP     1024 01-01-90 A file\r\nBAR\r\nFOO.ZIP\r\n");
  EXPECT_EQ(Load("dir01.lst"), std::nullopt);  // relative: in the scanned directory
  EXPECT_EQ(table->LineCount, 3.0f);
  EXPECT_EQ(table->slots[0], "");
  EXPECT_EQ(table->slots[1], "FOO.ZIP     ");
  EXPECT_EQ(table->slots[2], "BAR");
  EXPECT_EQ(table->slots[3], "FOO.ZIP");
  EXPECT_EQ(table->slots[4], "");
  EXPECT_EQ(stored, (std::vector<std::string>{"FOO.ZIP     ", "BAR", "FOO.ZIP"}));
  EXPECT_TRUE(fs.OpenHandles().empty());
  EXPECT_EQ(fs.CallCount(FsCall::Close), 1u);
  EXPECT_EQ(check.last, Statement::CloseListing);
}

TEST_F(LoadNameTableTest, EmptyListingHasNoItem) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST",
             "\x1A"
             "FOO.ZIP\r\n");
  EXPECT_EQ(Load(), std::nullopt);
  EXPECT_EQ(table->LineCount, 0.0f);
  EXPECT_TRUE(stored.empty());
}

std::string Listing(int items) {
  std::string bytes;
  for (int i = 1; i <= items; ++i) bytes += "F" + std::to_string(i) + ".ZIP\r\n";
  return bytes;
}

TEST_F(LoadNameTableTest, ThreeThousandItemsLoad) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", Listing(3000));
  EXPECT_EQ(Load(), std::nullopt);
  EXPECT_EQ(table->LineCount, 3000.0f);
  EXPECT_EQ(table->slots[3000], "F3000.ZIP");
  EXPECT_EQ(stored.size(), 3000u);
}

TEST_F(LoadNameTableTest, The3001stItemIs9InLine200) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", Listing(3001) + "MORE\r\n");
  EXPECT_EQ(Load(), run_error::kSubscriptOutOfRange);
  EXPECT_EQ(LastLabel(), 200);
  EXPECT_EQ(table->LineCount, 3001.0f);  // the item was read and counted
  EXPECT_EQ(table->slots[1], "F1.ZIP");
  EXPECT_EQ(table->slots[3000], "F3000.ZIP");
  EXPECT_EQ(stored.size(), 3000u);
  EXPECT_TRUE(fs.OpenHandles().empty());
}

TEST_F(LoadNameTableTest, BlanksAtTheEndAre62InLine200) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", "A\r\n   ");
  EXPECT_EQ(Load(), run_error::kInputPastEndOfFile);
  EXPECT_EQ(LastLabel(), 200);
  EXPECT_EQ(table->LineCount, 1.0f);
  EXPECT_TRUE(fs.OpenHandles().empty());
}

TEST_F(LoadNameTableTest, OpenFailuresStopInLine1) {
  struct OpenCase {
    const char* why;
    std::string path;
    std::optional<DosError> refusal;  // planted on the open
    int error;
  };
  const OpenCase cases[] = {
      {"no such file", "MISSING.LST", std::nullopt, run_error::kFileNotFound},
      {"no such directory", "\\NODIR\\DIR01.LST", std::nullopt, run_error::kPathNotFound},
      {"a directory", "..\\UPLOADS", std::nullopt, run_error::kPathFileAccessError},
      {"access refused", "DIR01.LST", DosError::AccessDenied, run_error::kPathFileAccessError},
      {"sharing violation", "DIR01.LST", DosError::SharingViolation, run_error::kPermissionDenied},
      {"lock violation", "DIR01.LST", DosError::LockViolation, run_error::kPermissionDenied},
      {"any other refusal", "DIR01.LST", DosError::TooManyOpenFiles, run_error::kFileNotFound},
      {"a wildcard", "DIR*.LST", std::nullopt, run_error::kBadFileName},
      {"a second dot", "DIR.01.LST", std::nullopt, run_error::kBadFileName},
      {"above the root", "..\\..\\DIR01.LST", std::nullopt, run_error::kBadFileName},
      {"too long", std::string(130, 'A'), std::nullopt, run_error::kBadFileName},
      {"relative on a missing drive", "Q:DIR01.LST", std::nullopt, run_error::kDeviceUnavailable},
  };
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", "A\r\n");
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.why);
    fs.ClearFaults();
    if (c.refusal) fs.FailCall(FsCall::Open, fs.CallCount(FsCall::Open) + 1, *c.refusal);
    EXPECT_EQ(Load(c.path), c.error);
    EXPECT_EQ(check.last, Statement::OpenListing);
    EXPECT_EQ(LastLabel(), 1);
    EXPECT_TRUE(fs.OpenHandles().empty());
  }
}

TEST_F(LoadNameTableTest, ReadFailuresCloseTheFileFirst) {
  struct ReadCase {
    const char* why;
    std::uint32_t nth_read;
    DosError refusal;
    int error;
  };
  const ReadCase cases[] = {
      {"access refused", 1, DosError::AccessDenied, run_error::kPathFileAccessError},
      {"sharing violation", 1, DosError::SharingViolation, run_error::kPermissionDenied},
      {"lock violation", 1, DosError::LockViolation, run_error::kPermissionDenied},
      {"in the second buffer", 2, DosError::AccessDenied, run_error::kPathFileAccessError},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.why);
    MemoryFileSystem files;
    files.AddFile("C:\\DIR01.LST", Listing(3000));  // more than one buffer
    files.FailCall(FsCall::Read, c.nth_read, c.refusal);
    try {
      LoadNameTable(files, check, "DIR01.LST", *table, {});
      ADD_FAILURE() << "the load went on";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.number, c.error);
    }
    EXPECT_EQ(LastLabel(), 200);
    EXPECT_TRUE(files.OpenHandles().empty());  // given up on the way to the stop
    EXPECT_EQ(c.nth_read == 1, table->LineCount == 0.0f);
  }
}

TEST_F(LoadNameTableTest, NoStopLeavesTheFileOpen) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", Listing(10));
  // A device failure inside a read.
  fs.FailCall(FsCall::Read, 1, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  EXPECT_EQ(Load(), run_error::kDiskNotReady);
  EXPECT_TRUE(fs.OpenHandles().empty());
  // A break at any statement of the loop.
  for (const Statement at :
       {Statement::ListingEndTest, Statement::ReadItem, Statement::CountItem, Statement::StoreKey,
        Statement::ReadingIndicator, Statement::CloseListing}) {
    SCOPED_TRACE(static_cast<int>(at));
    fs.ClearFaults();
    check.break_at = at;
    check.break_after = at == Statement::CloseListing ? 1 : 3;
    EXPECT_EQ(Load(), 0);  // a break carries no error number
    EXPECT_TRUE(fs.OpenHandles().empty());
  }
}

// The lookup as the slots define it: slot by slot, exact equality.
bool ScanSlots(const NameTable& table, const std::string& name) {
  for (int slot = 1; slot <= static_cast<int>(table.LineCount); ++slot) {
    if (table.slots[slot] == name) return true;
  }
  return false;
}

std::int16_t Listed(const NameTable& table, const std::string& name) {
  std::int16_t found = -1;
  IsNameListed(table, name, found);
  return found;
}

TEST_F(LoadNameTableTest, LookupIsExact) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST",
             "FOO.ZIP     1024\r\nBAR.ZIP\r\nABCDEFGH.TXT\r\nlower.zip   1\r\nFOO.ZIP     2\r\n");
  ASSERT_EQ(Load(), std::nullopt);
  EXPECT_EQ(Listed(*table, "FOO.ZIP     "), 1);  // padded to 12 in the listing
  EXPECT_EQ(Listed(*table, "BAR.ZIP     "), 0);  // a short key never matches
  EXPECT_EQ(Listed(*table, "ABCDEFGH.TXT"), 1);
  EXPECT_EQ(Listed(*table, "LOWER.ZIP   "), 0);  // case counts
  EXPECT_EQ(Listed(*table, "NEW.ZIP     "), 0);
  EXPECT_EQ(Listed(*table, "BAR.ZIP"), 1);  // any length compares exactly
}

TEST(IsNameListed, EmptyTableListsNothing) {
  auto table = std::make_unique<NameTable>();
  table->slots[1] = "FOO.ZIP     ";  // beyond LineCount 0: never looked at
  EXPECT_EQ(Listed(*table, "FOO.ZIP     "), 0);
  IndexNameTable(*table);
  EXPECT_EQ(Listed(*table, "FOO.ZIP     "), 0);
}

// Keys of every length up to 12, 12 the most frequent.
std::string RandomKey(std::mt19937& random) {
  static constexpr char kLetters[] = {'A', 'B', ' ', '.'};
  std::uniform_int_distribution<int> length(0, 16);
  std::uniform_int_distribution<int> letter(0, 3);
  const int n = std::min(length(random), 12);
  std::string key;
  for (int i = 0; i < n; ++i) key += kLetters[letter(random)];
  return key;
}

TEST(IsNameListed, IndexAgreesWithTheScanOfSlots) {
  std::mt19937 random(3000);
  auto table = std::make_unique<NameTable>();
  for (int round = 0; round < 40; ++round) {
    const int count = std::uniform_int_distribution<int>(0, 3000)(random);
    for (int slot = 1; slot <= 3000; ++slot) table->slots[slot] = RandomKey(random);
    table->LineCount = static_cast<float>(count);  // the slots above it must not count
    IndexNameTable(*table);
    std::uniform_int_distribution<int> any_slot(1, 3000);
    for (int probe = 0; probe < 500; ++probe) {
      // Half the names come from the slots, above LineCount too; half are made up.
      const std::string name = probe % 2 == 0 ? table->slots[any_slot(random)] : RandomKey(random);
      ASSERT_EQ(Listed(*table, name), ScanSlots(*table, name) ? 1 : 0)
          << "name [" << name << "] among " << count;
    }
  }
}

}  // namespace
}  // namespace velto
