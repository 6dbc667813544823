#include "platform/memory/file_system_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/lines_memory.h"

namespace velto {
namespace {

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  OpenFile OpenOk(std::string_view path) {
    DosResult<OpenFile> opened = fs.OpenListing(path);
    EXPECT_TRUE(opened.ok()) << path;
    return std::move(opened.value);
  }

  MemoryFileSystem fs;
};

// Full paths, as the path rule and the directory rule above make them: each name looked up as
// typed first, then ignoring case, never guessed between several.
TEST_F(MemoryFileSystemTest, FullPathsResolveLikeTheRealPlatform) {
  fs.AddFile("C:\\Uploads\\Read.Me", "x");
  fs.AddFile("/Uploads/read.me", "exact");
  fs.AddFile("\\Uploads\\Sub\\A.TXT", "a");
  fs.SetCurrentDirectoryForTest("UPLOADS\\SUB");
  struct Case {
    const char* path;
    DosError error;
  } cases[] = {
      {"C:\\UPLOADS\\READ.ME", DosError::AccessDenied},  // Read.Me or read.me: no guess
      {"c:/uploads/read.me", DosError::None},
      {"C:\\UPLOADS\\SUB\\A.TXT", DosError::None},
      {"C:\\uploads\\sub\\a.txt", DosError::None},
      {"C:\\UPLOADS\\\\SUB\\A.TXT", DosError::None},  // an empty name: no directory of its own
      {"C:\\UPLOADS\\SUB\\B.TXT", DosError::FileNotFound},
      {"C:\\UPLOADS\\SUB\\NODIR\\A.TXT", DosError::PathNotFound},
      {"C:\\UPLOADS\\read.me\\X", DosError::PathNotFound},
      {"D:\\UPLOADS\\READ.ME", DosError::PathNotFound},
      {"C:\\UPLOADS", DosError::AccessDenied},
      {"C:\\", DosError::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DosResult<OpenFile> opened = fs.OpenListing(c.path);
    EXPECT_EQ(opened.error, c.error);
    if (opened.ok()) opened.value.Close();
  }
  // The exact name wins over the first name equal ignoring case.
  char buffer[8];
  OpenFile file = OpenOk("C:\\Uploads\\read.me");
  EXPECT_EQ(file->ReadAt(0, buffer).value, 5u);
  EXPECT_EQ(std::string(buffer, 5), "exact");
  EXPECT_EQ(file->ReadAt(2, buffer).value, 3u);
  EXPECT_EQ(std::string(buffer, 3), "act");
}

// As the real walk: an entry whose name equals another's ignoring case comes with its
// spelling; the others without.
TEST_F(MemoryFileSystemTest, FindTellsTheLookAlikesTheirSpelling) {
  fs.AddFile("GOOD.ZIP", "1");
  fs.AddFile("good.zip", "2");
  fs.AddFile("only.zip", "3");
  DirectoryListing listing;
  ASSERT_TRUE(fs.ListDirectory(listing).ok());
  listing.OrderForWalk(fs.NameCase());
  std::vector<std::pair<std::string, std::string>> walked;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    walked.emplace_back(listing.Given(i), listing.Spelled(i));
  }
  EXPECT_EQ(walked, (std::vector<std::pair<std::string, std::string>>{
                        {"GOOD.ZIP", "GOOD.ZIP"}, {"GOOD.ZIP", "good.zip"}, {"ONLY.ZIP", ""}}));
}

// As the real walk: the listing gives names and kinds, the status of an entry its stamp and
// size, each status a call of its own.
TEST_F(MemoryFileSystemTest, FindGivesTheStatusOnlyOfTheEntriesAskedAbout) {
  fs.AddFile("LISTED.ZIP", "12345", {.date = 0x1465, .time = 0x70F0, .attribute = kAttrReadOnly});
  fs.AddFile("NEW.ZIP", "123", {.date = 0x1465, .time = 0x70F0});
  DirectoryListing listing;
  ASSERT_TRUE(fs.ListDirectory(listing).ok());
  listing.OrderForWalk(fs.NameCase());
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing.Name(0), "LISTED.ZIP");
  EXPECT_EQ(listing.Kind(0), EntryKind::Settled);
  EXPECT_EQ(fs.CallCount(FsCall::EntryStatus), 0u);
  const DosResult<EntryStatus> status = fs.StatusOfEntry(listing, 1);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value.size, 3u);
  EXPECT_EQ(status.value.stamp.date, 0x1465);
  EXPECT_EQ(status.value.stamp.time, 0x70F0);
  EXPECT_EQ(fs.StatusOfEntry(listing, 0).value.attributes, kAttrReadOnly);
  EXPECT_EQ(fs.CallCount(FsCall::EntryStatus), 2u);
}

TEST_F(MemoryFileSystemTest, CreateMakesAMissingFileAndNeverShortensOne) {
  fs.AddFile("C:\\OLD.TXT", "kept");
  DosResult<OpenFile> created = fs.OpenReport("C:\\OLD.TXT", ReportOpen::Create);
  ASSERT_TRUE(created.ok());
  created.value.Close();
  EXPECT_EQ(fs.Contents("old.txt"), "kept");

  created = fs.OpenReport("NEW.TXT", ReportOpen::Create);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value->WriteAt(0, std::string_view("ab")).value, 2u);
  ASSERT_EQ(fs.OpenHandles().size(), 1u);
  EXPECT_EQ(fs.OpenHandles()[0].path, "C:\\NEW.TXT");
  created.value.Close();
  EXPECT_TRUE(fs.OpenHandles().empty());
  EXPECT_EQ(fs.Contents("C:\\NEW.TXT"), "ab");
  EXPECT_EQ(fs.OpenReport("NODIR\\NEW.TXT", ReportOpen::Create).error, DosError::PathNotFound);
}

TEST_F(MemoryFileSystemTest, WriteThatDoesNotFitTakesWhatFits) {
  fs.SetDiskCapacity(5);
  OpenFile file = std::move(fs.OpenReport("R.TXT", ReportOpen::Create).value);
  EXPECT_EQ(file->WriteAt(0, std::string_view("abc")).value, 3u);
  EXPECT_EQ(file->WriteAt(3, std::string_view("defg")).value, 2u);
  EXPECT_EQ(file->WriteAt(5, std::string_view("h")).value, 0u);
  EXPECT_EQ(file->WriteAt(1, std::string_view("BC")).value, 2u) << "over its own bytes";
  EXPECT_EQ(fs.Contents("R.TXT"), "aBCde");
}

TEST_F(MemoryFileSystemTest, FaultFiresOnTheNthCallOnceOrFromThenOn) {
  fs.AddFile("A", "");
  fs.FailCall(FsCall::OpenListing, 2, DosError::SharingViolation);
  fs.FailCall(FsCall::Close, 2, DosError::InvalidHandle, FaultRepeat::FromThenOn);
  const DosError expected_open[] = {DosError::None, DosError::SharingViolation, DosError::None,
                                    DosError::None};
  std::vector<OpenFile> files;
  for (DosError expected : expected_open) {
    DosResult<OpenFile> opened = fs.OpenListing("A");
    EXPECT_EQ(opened.error, expected);
    if (opened.ok()) files.push_back(std::move(opened.value));
  }
  EXPECT_EQ(fs.CallCount(FsCall::OpenListing), 4u);
  EXPECT_TRUE(files[0].Close().ok());
  EXPECT_EQ(files[1].Close().error, DosError::InvalidHandle);
  EXPECT_EQ(files[2].Close().error, DosError::InvalidHandle);
  EXPECT_EQ(fs.FaultsFired(), 3u);
}

TEST_F(MemoryFileSystemTest, DeviceFailureOnCloseGivesTheFileUpFirst) {
  fs.AddFile("A", "");
  OpenFile file = OpenOk("A");
  const CriticalFault not_ready{CriticalError::NotReady, DeviceKind::Disk};
  fs.FailCall(FsCall::Close, 1, not_ready);
  EXPECT_EQ(file.Close().error, DeviceFailure(not_ready));
  EXPECT_TRUE(fs.OpenHandles().empty());
}

TEST_F(MemoryFileSystemTest, RefusalsAsDosGivesThem) {
  fs.AddFile("C:\\RO.TXT", "", {.attribute = kAttrReadOnly});
  fs.AddFile("C:\\HELD.TXT", "");
  fs.MarkLockedByOther("held.txt");
  EXPECT_EQ(fs.OpenListing("D:\\RO.TXT").error, DosError::PathNotFound);  // no drive but C:
  EXPECT_EQ(fs.OpenReport("RO.TXT", ReportOpen::WriteOnly).error, DosError::AccessDenied);
  EXPECT_EQ(fs.OpenReport("RO.TXT", ReportOpen::Create).error, DosError::AccessDenied);
  EXPECT_EQ(fs.EnterDirectory("RO.TXT").error, DosError::PathNotFound);
  EXPECT_EQ(fs.GetCurrentDirectory(1).error, DosError::InvalidDrive);
  EXPECT_TRUE(fs.GetCurrentDirectory(3).ok());
  OpenFile held = OpenOk("HELD.TXT");
  EXPECT_EQ(held->Lock().error, DosError::LockViolation);
  OpenFile free = OpenOk("RO.TXT");
  EXPECT_TRUE(free->Lock().ok());
  EXPECT_EQ(free->WriteAt(0, std::string_view("x")).error, DosError::AccessDenied);
}

TEST_F(MemoryFileSystemTest, DeviceWritesAreCapturedAndTakeNoDiskRoom) {
  fs.AddDevice("C:\\DEV\\LP");
  fs.SetDiskCapacity(0);
  OpenFile device = std::move(fs.OpenReport("\\dev\\lp", ReportOpen::WriteOnly).value);
  EXPECT_TRUE(device->Identify().value.character_device);
  EXPECT_EQ(device->WriteAt(0, std::string_view("ec")).value, 2u);
  EXPECT_EQ(device->WriteAt(0, std::string_view("ho")).value, 2u) << "in order, the offset unread";
  EXPECT_EQ(fs.Contents("C:\\DEV\\LP"), "echo");
  OpenFile file = std::move(fs.OpenReport("F", ReportOpen::Create).value);
  EXPECT_FALSE(file->Identify().value.character_device);
  EXPECT_EQ(file->WriteAt(0, std::string_view("x")).value, 0u);
}

TEST_F(MemoryFileSystemTest, FailingEachCallInTurnUntilNoneFires) {
  // The loop a test of a whole operation uses: fail call 1, 2, 3, ... of a kind until the
  // operation makes no call that far.
  int failed_runs = 0;
  for (std::uint32_t nth = 1;; ++nth) {
    MemoryFileSystem run;
    run.FailCall(FsCall::Write, nth, DosError::AccessDenied);
    OpenFile file = std::move(run.OpenReport("R", ReportOpen::Create).value);
    for (std::uint64_t at = 0; at < 6; at += 2) file->WriteAt(at, std::string_view("ab"));
    if (run.FaultsFired() == 0) break;
    ++failed_runs;
    EXPECT_EQ(run.Contents("R")->size(), nth == 3 ? 4u : 6u) << "a hole where it failed";
  }
  EXPECT_EQ(failed_runs, 3);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The twin's links: the running user's and root's are followed by opens and by the walk, a
// stranger's is walked as itself and every open of it refused.
TEST(MemoryLinks, OnlyTheRunningUsersAndRootsAreFollowed) {
  MemoryFileSystem fs;
  fs.SetRunningUser(500);
  fs.AddFile("AREA\\TARGET.ZIP", "twelve bytes");
  fs.AddLink("UP\\MINE.ZIP", 500, "AREA\\TARGET.ZIP");
  fs.AddLink("UP\\ROOTS.ZIP", 0, "AREA\\TARGET.ZIP");
  fs.AddLink("UP\\THEIRS.ZIP", 77, "AREA\\TARGET.ZIP");
  fs.AddLink("UP\\DEAD.ZIP", 500, "AREA\\NOWHERE");
  EXPECT_TRUE(fs.OpenListing("UP\\MINE.ZIP").ok());
  EXPECT_TRUE(fs.OpenListing("UP\\ROOTS.ZIP").ok());
  const DosResult<OpenFile> theirs = fs.OpenListing("UP\\THEIRS.ZIP");
  EXPECT_EQ(theirs.error, DosError::AccessDenied);
  EXPECT_EQ(theirs.reason, "C:\\UP\\THEIRS.ZIP: refused: a link owned by user 77");
  EXPECT_EQ(fs.OpenReport("UP\\THEIRS.ZIP", ReportOpen::Create).error, DosError::AccessDenied);
  fs.SetCurrentDirectoryForTest("UP");
  std::vector<std::string> walked;
  DirectoryListing listing;
  ASSERT_TRUE(fs.ListDirectory(listing).ok());
  listing.OrderForWalk(fs.NameCase());
  for (std::size_t i = 0; i < listing.size(); ++i) {
    EXPECT_EQ(listing.Kind(i), EntryKind::Undecided);
    const DosResult<EntryStatus> entry = fs.StatusOfEntry(listing, i);
    if (!entry.ok()) continue;  // a link that leads nowhere is no file
    walked.push_back(std::string(listing.Given(i)) + " " + std::to_string(entry.value.size) + " " +
                     (entry.value.unfollowed_link_owner
                          ? std::to_string(*entry.value.unfollowed_link_owner)
                          : "-"));
  }
  // The stranger's link has its own size: the length of the path it holds.
  EXPECT_EQ(walked,
            (std::vector<std::string>{"MINE.ZIP 12 -", "ROOTS.ZIP 12 -", "THEIRS.ZIP 15 77"}));
}

// Where a lines file's path leads: only a missing file or folder is no file; a refusal of the
// look is its error and a device failure under it DeviceFailure, never taken for no file.
TEST_F(MemoryFileSystemTest, TheLinesFileIsNoFileOnlyWhenMissing) {
  fs.AddFile("SRV\\LINES.TXT", "x");
  MemoryLinesFile lines(fs);
  EXPECT_TRUE(lines.Locate("/srv/lines.txt").value.file.has_value());
  EXPECT_TRUE(lines.Locate("/srv/none.txt").ok());
  EXPECT_FALSE(lines.Locate("/srv/none.txt").value.file.has_value());
  EXPECT_FALSE(lines.Locate("/none/lines.txt").value.file.has_value());

  // The fifth and the sixth look, after the four above.
  fs.FailCall(FsCall::IdentifyPath, 5, DosError::AccessDenied);
  EXPECT_EQ(lines.Locate("/srv/lines.txt").error, DosError::AccessDenied);
  const CriticalFault fault{CriticalError::NotReady, DeviceKind::Disk};
  fs.FailCall(FsCall::IdentifyPath, 6, fault);
  EXPECT_EQ(lines.Locate("/srv/lines.txt").error, DeviceFailure(fault));
}

}  // namespace
}  // namespace velto
