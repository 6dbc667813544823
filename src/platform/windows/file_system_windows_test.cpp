#include "platform/windows/file_system_windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/device_windows.h"
#include "platform/windows/dos_time_windows.h"
#include "platform/windows/error_windows.h"
#include "platform/windows/test_tree_testing.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

using windows::Widen;

// A drive letter that names no drive, counted from Z: backwards; 0 when all are taken.
wchar_t FreeDriveLetter() {
  const DWORD drives = GetLogicalDrives();
  for (int drive = 25; drive >= 3; --drive) {
    if ((drives & (DWORD{1} << drive)) == 0) return static_cast<wchar_t>(L'A' + drive);
  }
  return 0;
}

// Each test runs in a fresh directory that is also the current directory; the current
// directory is put back at the end.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = ProcessDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW(Widen(tree_.root()).c_str()));
  }
  void TearDown() override { SetCurrentDirectoryW(start_.c_str()); }

  // The directory listed and put in the walk's order, as the walk does.
  DirectoryListing Listed() {
    DirectoryListing listing;
    EXPECT_TRUE(fs_.ListDirectory(listing).ok());
    listing.OrderForWalk(fs_.NameCase());
    return listing;
  }
  // The names the walk delivers, in order.
  std::vector<std::string> Walk() {
    const DirectoryListing listing = Listed();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < listing.size(); ++i) names.emplace_back(listing.Given(i));
    return names;
  }

  void SetAttributes(const std::string& relative, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(tree_.NativePath(relative).c_str(), attributes));
  }

  std::wstring start_;
  TestTree tree_;
  std::unique_ptr<FileSystem> owned_fs_ = MakeWindowsFileSystem();
  FileSystem& fs_ = *owned_fs_;
};

TEST_F(WindowsFileSystemTest, WalkTakesOrdinaryFilesOnlyInNameOrder) {
  tree_.File("zeta.txt", "z");
  tree_.File("Alpha.txt", "a");
  tree_.File("locked.txt", "r");
  tree_.File("hidden.txt", "h");
  tree_.File("system.txt", "s");
  tree_.Directory("SUB");
  SetAttributes("locked.txt", FILE_ATTRIBUTE_READONLY);
  SetAttributes("hidden.txt", FILE_ATTRIBUTE_HIDDEN);
  SetAttributes("system.txt", FILE_ATTRIBUTE_SYSTEM);

  EXPECT_EQ(Walk(), (std::vector<std::string>{"ALPHA.TXT", "LOCKED.TXT", "ZETA.TXT"}));
  SetAttributes("locked.txt", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFileSystemTest, WalkGivesLongNamesWholeWithSizeAndAttributes) {
  tree_.File("A long name, with blanks.text", std::string(70000, 'x'));
  tree_.File("r\xC3\xA9sum\xC3\xA9.doc", "");  // résumé.doc
  tree_.File("readonly", "1");
  SetAttributes("readonly", FILE_ATTRIBUTE_READONLY);
  const DirectoryListing listing = Listed();
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing.Given(0), "A LONG NAME, WITH BLANKS.TEXT");
  EXPECT_EQ(fs_.StatusOfEntry(listing, 0).value.size, 70000u);
  EXPECT_EQ(fs_.StatusOfEntry(listing, 0).value.attributes & kAttrReadOnly, 0);
  EXPECT_EQ(listing.Given(1), "READONLY");
  EXPECT_EQ(fs_.StatusOfEntry(listing, 1).value.attributes & kAttrReadOnly, kAttrReadOnly);
  EXPECT_EQ(listing.Given(2), "R\xC3\xA9SUM\xC3\xA9.DOC");
  EXPECT_EQ(fs_.StatusOfEntry(listing, 2).value.size, 0u);
  SetAttributes("readonly", FILE_ATTRIBUTE_NORMAL);
}

// The copy search's open: a file of the current directory for reading, shared with every
// other reader and writer; a directory or a DOS device name refused.
TEST_F(WindowsFileSystemTest, AnEntryIsOpenedOnlyWhenItIsADiskFile) {
  tree_.File("plain.zip", "bytes");
  tree_.Directory("SUB");
  DosResult<OpenFile> open = fs_.OpenEntry("plain.zip");
  ASSERT_TRUE(open.ok());
  char buffer[16];
  EXPECT_EQ(open.value->ReadAt(0, buffer).value, 5u);
  EXPECT_EQ(open.value->Identify().value.size, 5u);
  EXPECT_TRUE(open.value.Close().ok());
  EXPECT_EQ(fs_.OpenEntry("SUB").error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenEntry("CON").error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenEntry("NUL").error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenEntry("missing.zip").error, DosError::FileNotFound);
}

// A FILETIME in seconds since 1970: the status and the clock count alike.
TEST(SecondsOfFileTime, CountsFrom1970) {
  EXPECT_EQ(windows::SecondsOfFileTime(116444736000000000ULL), 0);
  EXPECT_EQ(windows::SecondsOfFileTime(116444736000000000ULL + 15'000'000), 1);
  // 1 June 2130 12:00:00 UTC: past the DOS stamp's last year, told all the same.
  EXPECT_EQ(windows::SecondsOfFileTime(116444736000000000ULL + 5'085'230'400ULL * 10'000'000),
            5'085'230'400);
}

TEST_F(WindowsFileSystemTest, WalkOfEmptyOrMissingDirectory) {
  tree_.Directory("EMPTY");
  ASSERT_TRUE(SetCurrentDirectoryW(tree_.NativePath("EMPTY").c_str()));
  DirectoryListing listing;
  EXPECT_TRUE(fs_.ListDirectory(listing).ok());
  EXPECT_EQ(listing.size(), 0u);
}

TEST_F(WindowsFileSystemTest, ModificationTimesBecomeLocalDosWords) {
  windows::ZoneRules rules;
  // Outside the years DOS can show, the first and the last stamp.
  EXPECT_EQ(windows::DosStampOfFileTime(0, rules).date, (0 << 9) | (1 << 5) | 1);
  EXPECT_EQ(windows::DosStampOfFileTime(0, rules).time, 0);
  const std::uint64_t year_2200 = 189025920000000000u;
  EXPECT_EQ(windows::DosStampOfFileTime(year_2200, rules).date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(windows::DosStampOfFileTime(year_2200, rules).time, (23 << 11) | (59 << 5) | 29);
  // Noon on 15 May 1990 (UTC) keeps its date in every time zone; seconds go down to even.
  const std::uint64_t may_1990 = 122872464070000000u;  // 12:00:07
  const DosStamp stamp = windows::DosStampOfFileTime(may_1990, rules);
  EXPECT_EQ(stamp.date, (10 << 9) | (5 << 5) | 15);
  EXPECT_EQ(stamp.time & 0x7FF, (0 << 5) | 3);
}

TEST_F(WindowsFileSystemTest, ReadAndWriteAtOffsetsSizeAndSync) {
  DosResult<OpenFile> created = fs_.OpenReport("NEW.TXT", ReportOpen::Create);
  ASSERT_TRUE(created.ok());
  const std::string text = "line\r\n";
  EXPECT_EQ(created.value->WriteAt(0, text).value, text.size());
  EXPECT_TRUE(created.value->Sync().ok());
  EXPECT_EQ(created.value->Size().value, text.size());
  char buffer[16];
  EXPECT_EQ(created.value->ReadAt(2, buffer).value, 4u);
  EXPECT_EQ(std::string(buffer, 4), "ne\r\n");
  EXPECT_EQ(created.value->ReadAt(text.size(), buffer).value, 0u);
  EXPECT_EQ(created.value->WriteAt(1, std::string_view("I")).value, 1u);
  EXPECT_TRUE(created.value->Truncate(5).ok());
  EXPECT_EQ(created.value->Size().value, 5u);
  EXPECT_EQ(created.value->WriteAt(5, std::string_view("\n")).value, 1u);
  EXPECT_FALSE(created.value->Identify().value.character_device);
  EXPECT_TRUE(created.value.Close().ok());
  // Create never shortens an existing file.
  DosResult<OpenFile> again = fs_.OpenReport(tree_.Path("new.txt"), ReportOpen::Create);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value.Close().ok());
  EXPECT_EQ(tree_.Contents("NEW.TXT"), "lIne\r\n");
}

TEST_F(WindowsFileSystemTest, DevicesAreCharacterDevices) {
  DosResult<OpenFile> nul = fs_.OpenReport("NUL", ReportOpen::WriteOnly);
  ASSERT_TRUE(nul.ok());
  EXPECT_TRUE(nul.value->Identify().value.character_device);
  EXPECT_TRUE(nul.value->Sync().ok());
  EXPECT_TRUE(nul.value.Close().ok());
}

TEST_F(WindowsFileSystemTest, WriterKeepsOtherWritersOutButNotReaders) {
  tree_.File("REPORT.TXT", "old\r\n");
  const std::unique_ptr<FileSystem> other_owned = MakeWindowsFileSystem();
  FileSystem& other = *other_owned;
  DosResult<OpenFile> first = fs_.OpenReport("REPORT.TXT", ReportOpen::Existing);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first.value->Lock().ok());
  EXPECT_EQ(other.OpenReport("report.txt", ReportOpen::Existing).error, DosError::SharingViolation);
  EXPECT_EQ(other.OpenReport("REPORT.TXT", ReportOpen::Create).error, DosError::SharingViolation);
  DosResult<OpenFile> reader = other.OpenListing("REPORT.TXT");
  EXPECT_TRUE(reader.ok());
  reader.value.Close();
  first.value.Close();
  DosResult<OpenFile> after = other.OpenReport("REPORT.TXT", ReportOpen::Existing);
  EXPECT_TRUE(after.ok());
  after.value.Close();
}

TEST_F(WindowsFileSystemTest, RefusalsGiveTheDosErrors) {
  tree_.Directory("DIR");
  tree_.File("FILE", "x");
  EXPECT_EQ(fs_.OpenListing("MISSING.TXT").error, DosError::FileNotFound);
  EXPECT_EQ(fs_.OpenListing("NODIR\\MISSING.TXT").error, DosError::PathNotFound);
  EXPECT_EQ(fs_.OpenListing("DIR").error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenReport("NODIR\\NEW.TXT", ReportOpen::Create).error, DosError::PathNotFound);
  EXPECT_EQ(fs_.OpenListing("").error, DosError::PathNotFound);
  EXPECT_EQ(fs_.EnterDirectory(tree_.Path("FILE")).error, DosError::PathNotFound);
  EXPECT_EQ(fs_.EnterDirectory(tree_.Path("NODIR")).error, DosError::PathNotFound);
  EXPECT_EQ(fs_.EnterDirectory("").error, DosError::PathNotFound);
  const wchar_t free_letter = FreeDriveLetter();
  ASSERT_NE(free_letter, 0);
  const auto free_drive = static_cast<std::uint8_t>(free_letter - L'A');
  EXPECT_EQ(fs_.GetCurrentDirectory(free_drive + 1).error, DosError::InvalidDrive);
  const std::uint8_t current = fs_.GetCurrentDrive();
  EXPECT_FALSE(fs_.EnterDirectory(std::string(1, static_cast<char>(free_letter)) + ":\\").ok());
  EXPECT_EQ(fs_.GetCurrentDrive(), current);
}

TEST_F(WindowsFileSystemTest, CurrentDirectoryTextHasNoDriveNorLeadingBackslash) {
  tree_.Directory("BBS\\FILES");
  ASSERT_TRUE(fs_.EnterDirectory(tree_.Path("BBS\\FILES")).ok());
  const std::string root = tree_.root();
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, root.substr(3) + "\\BBS\\FILES");
  ASSERT_TRUE(fs_.EnterDirectory(tree_.Path("BBS")).ok());
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, root.substr(3) + "\\BBS");
  ASSERT_TRUE(fs_.EnterDirectory(root.substr(0, 3)).ok());
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, "");
}

TEST_F(WindowsFileSystemTest, EveryDriveKeepsItsOwnCurrentDirectory) {
  const char letter = SecondDriveLetter();
  if (letter == 0) GTEST_SKIP() << "VELTO_SECOND_DRIVE names no second drive";
  const auto second = static_cast<std::uint8_t>(letter - 'A');
  const std::string root = std::string(1, letter) + ":\\";
  std::filesystem::create_directories(std::filesystem::path(root + "SUB"));
  tree_.Directory("HERE");
  ASSERT_TRUE(fs_.EnterDirectory(tree_.Path("HERE")).ok());
  const std::uint8_t home = fs_.GetCurrentDrive();
  ASSERT_NE(home, second);
  const std::string here = fs_.GetCurrentDirectory(0).value;

  const std::string home_drive{static_cast<char>('A' + home), ':'};
  const std::string second_drive{letter, ':'};
  // A drive's own directory entered by its full path, as the directory rule makes it of the
  // drive's letter and colon alone.
  const auto enter_own = [this](const std::string& drive) {
    const auto number = static_cast<std::uint8_t>(drive[0] - 'A' + 1);
    return fs_.EnterDirectory(drive + "\\" + fs_.GetCurrentDirectory(number).value);
  };

  // Entering the other drive's directory makes that drive current; the first keeps its own.
  ASSERT_TRUE(fs_.EnterDirectory(root + "SUB").ok());
  EXPECT_EQ(fs_.GetCurrentDrive(), second);
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, "SUB");
  EXPECT_EQ(fs_.GetCurrentDirectory(home + 1).value, here);

  // A drive's own directory, entered, makes that drive current again.
  ASSERT_TRUE(enter_own(home_drive).ok());
  EXPECT_EQ(fs_.GetCurrentDrive(), home);
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, here);
  EXPECT_EQ(fs_.GetCurrentDirectory(second + 1).value, "SUB");
  ASSERT_TRUE(enter_own(second_drive).ok());
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, "SUB");
  // The root of the current drive.
  ASSERT_TRUE(fs_.EnterDirectory(second_drive + "\\").ok());
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, "");
  // Another drive's directory entered from the first drive.
  ASSERT_TRUE(enter_own(home_drive).ok());
  ASSERT_TRUE(fs_.EnterDirectory(second_drive + "\\SUB").ok());
  EXPECT_EQ(fs_.GetCurrentDrive(), second);
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, "SUB");
  EXPECT_EQ(fs_.GetCurrentDirectory(home + 1).value, here);
  ASSERT_TRUE(enter_own(home_drive).ok());  // out of SUB, so that it can go
  std::filesystem::remove_all(std::filesystem::path(root + "SUB"));
}

struct ErrorCase {
  DWORD code;
  ErrnoContext context;
  ErrnoAction action;
  DosError error;
  CriticalError fault;
};

TEST(Win32ErrorTableTest, CodesBecomeDosAnswers) {
  const ErrorCase cases[] = {
      {ERROR_FILE_NOT_FOUND, ErrnoContext::Open, ErrnoAction::Refuse, DosError::FileNotFound, {}},
      {ERROR_PATH_NOT_FOUND, ErrnoContext::Open, ErrnoAction::Refuse, DosError::PathNotFound, {}},
      {ERROR_INVALID_NAME, ErrnoContext::Path, ErrnoAction::Refuse, DosError::PathNotFound, {}},
      {ERROR_ACCESS_DENIED, ErrnoContext::Create, ErrnoAction::Refuse, DosError::AccessDenied, {}},
      {ERROR_SHARING_VIOLATION,
       ErrnoContext::OpenForWrite,
       ErrnoAction::Refuse,
       DosError::SharingViolation,
       {}},
      {ERROR_LOCK_VIOLATION, ErrnoContext::Write, ErrnoAction::Refuse, DosError::LockViolation, {}},
      {ERROR_TOO_MANY_OPEN_FILES,
       ErrnoContext::Open,
       ErrnoAction::Refuse,
       DosError::TooManyOpenFiles,
       {}},
      {ERROR_DISK_FULL, ErrnoContext::Write, ErrnoAction::ShortWrite, DosError::None, {}},
      {ERROR_HANDLE_DISK_FULL, ErrnoContext::Create, ErrnoAction::Refuse, DosError::CannotMake, {}},
      {ERROR_DISK_FULL, ErrnoContext::Close, ErrnoAction::Critical, DosError::None,
       CriticalError::WriteFault},
      {ERROR_WRITE_PROTECT, ErrnoContext::Write, ErrnoAction::Critical, DosError::None,
       CriticalError::WriteProtect},
      {ERROR_WRITE_PROTECT, ErrnoContext::Open, ErrnoAction::Refuse, DosError::AccessDenied, {}},
      {ERROR_NOT_READY, ErrnoContext::Read, ErrnoAction::Critical, DosError::None,
       CriticalError::NotReady},
      {ERROR_OUT_OF_PAPER, ErrnoContext::Write, ErrnoAction::Critical, DosError::None,
       CriticalError::PrinterOutOfPaper},
      {ERROR_CRC, ErrnoContext::Find, ErrnoAction::Critical, DosError::None,
       CriticalError::OtherFailure},
      {ERROR_INVALID_FUNCTION, ErrnoContext::Sync, ErrnoAction::Ignore, DosError::None, {}},
      {ERROR_INVALID_FUNCTION,
       ErrnoContext::Read,
       ErrnoAction::Refuse,
       DosError::InvalidFunction,
       {}},
      {ERROR_NOT_SUPPORTED, ErrnoContext::Sync, ErrnoAction::Ignore, DosError::None, {}},
      {54321, ErrnoContext::Open, ErrnoAction::Refuse, DosError::InvalidFunction, {}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "code " << c.code << " context " << static_cast<int>(c.context.call));
    const ErrnoVerdict verdict = windows::ClassifyWin32Error(c.code, c.context, DeviceKind::Disk);
    EXPECT_EQ(verdict.action, c.action);
    EXPECT_EQ(verdict.error, c.error);
    if (c.action == ErrnoAction::Critical) {
      EXPECT_EQ(verdict.fault.error, c.fault);
      EXPECT_EQ(verdict.fault.device, DeviceKind::Disk);
    }
  }
}

TEST(DosDeviceName, TheLastComponentWithOrWithoutAnExtension) {
  const struct {
    const char* path;
    const char* device;
  } cases[] = {
      {"CON", "CON"},
      {"prn", "PRN"},
      {"C:\\BBS\\Aux.TXT", "AUX"},
      {"nul.", "NUL"},
      {"D:NUL.LOG", "NUL"},
      {"COM1", "COM1"},
      {"..\\lpt9.prn", "LPT9"},
      {"C:/X/com5", "COM5"},
      {"CON \t", ""},
      {"COM0", ""},
      {"LPT10", ""},
      {"CONSOLE", ""},
      {"NEW.TXT", ""},
      {"CON\\NEW.TXT", ""},
      {"C:\\PRN\\", ""},
      {"", ""},
      {"XCON", ""},
      {"COM", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosDeviceName(c.path), c.device) << c.path;
  }
}

// A report named after a DOS device is that device, opened for writing: NUL in any directory
// takes everything; a printer that is not there fails as a device that is not ready.
TEST_F(WindowsFileSystemTest, ADosDeviceNameOpensTheDevice) {
  for (const char* nul : {"NUL", "nul.txt"}) {
    SCOPED_TRACE(nul);
    DosResult<OpenFile> opened = fs_.OpenReport(tree_.Path(nul), ReportOpen::Existing);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.value->Identify().value.character_device);
    const DosResult<std::size_t> written = opened.value->WriteAt(0, std::string_view("line\r\n"));
    EXPECT_EQ(written.value, 6u);
    EXPECT_TRUE(opened.value.Close().ok());
    EXPECT_FALSE(std::filesystem::exists(tree_.NativePath(nul)));
  }
  // The listing is read as Windows opens it: NUL reads as empty.
  DosResult<OpenFile> listing = fs_.OpenListing("NUL");
  ASSERT_TRUE(listing.ok());
  EXPECT_TRUE(listing.value.Close().ok());

  if (GetFileAttributesW(L"\\\\.\\LPT9") != INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "LPT9 is there";
  }
  EXPECT_EQ(fs_.OpenReport(tree_.Path("LPT9.TXT"), ReportOpen::Create).error,
            DeviceFailure({CriticalError::NotReady, DeviceKind::Character}));
  EXPECT_FALSE(std::filesystem::exists(tree_.NativePath("LPT9.TXT")));
}

// A directory is identified as a file is, the same by any of its names; a DOS device name is
// that device without being opened (CON without a console too); a path not there is refused.
TEST_F(WindowsFileSystemTest, IdentifyPathTellsDirectoriesAndDevices) {
  tree_.Directory("AREA");
  tree_.Directory("AREA\\INNER");
  const DosResult<FileIdentity> area = fs_.IdentifyPath(tree_.Path("AREA"));
  ASSERT_TRUE(area.ok());
  EXPECT_FALSE(area.value.character_device);
  const DosResult<FileIdentity> again = fs_.IdentifyPath(tree_.Path("area\\INNER\\.."));
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again.value.SameFile(area.value));
  EXPECT_FALSE(fs_.IdentifyPath(tree_.Path("AREA\\INNER")).value.SameFile(area.value));
  for (const char* device : {"CON", "AUX.TXT", "nul", "COM1"}) {
    SCOPED_TRACE(device);
    const DosResult<FileIdentity> named = fs_.IdentifyPath(tree_.Path(device));
    ASSERT_TRUE(named.ok());
    EXPECT_TRUE(named.value.character_device);
  }
  EXPECT_EQ(fs_.IdentifyPath(tree_.Path("NOSUCH")).error, DosError::FileNotFound);
}

}  // namespace
}  // namespace velto
