#include "reconcile/path_rule.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>

#include "dosservice/run_stop.h"

namespace velto {
namespace {

// Only the drive services: the current drive and each drive's current directory.
class DrivesOnly : public FileSystem {
 public:
  std::uint8_t current_drive = 2;                    // C
  std::map<std::uint8_t, std::string> directories = {// Get Current Directory numbering
                                                     {3, "SRV\\BBS"},
                                                     {1, ""}};

  bool network = false;  // a system that serves network paths

  std::uint8_t GetCurrentDrive() override { return current_drive; }
  bool ServesNetworkPaths() const override { return network; }
  DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) override {
    const std::uint8_t number = drive == 0 ? static_cast<std::uint8_t>(current_drive + 1) : drive;
    auto it = directories.find(number);
    if (it == directories.end()) return {{}, DosError::InvalidDrive};
    return {it->second};
  }

  DosResult<OpenFile> OpenListing(std::string_view) override { return Refused<OpenFile>(); }
  DosResult<OpenFile> OpenReport(std::string_view, ReportOpen) override {
    return Refused<OpenFile>();
  }
  DosResult<OpenFile> OpenLines(std::string_view, ReportOpen) override {
    return Refused<OpenFile>();
  }
  DosResult<OpenFile> OpenEntry(std::string_view) override { return Refused<OpenFile>(); }
  DosResult<FileIdentity> IdentifyPath(std::string_view) override {
    return Refused<FileIdentity>();
  }
  DosStatus ListDirectory(DirectoryListing&) override { return {DosError::NoMoreFiles}; }
  DosResult<EntryStatus> StatusOfEntry(const DirectoryListing&, std::size_t) override {
    return {{}, DosError::FileNotFound};
  }
  DosStatus EnterDirectory(std::string_view) override { return {DosError::PathNotFound}; }
  CaseRule NameCase() const override { return {}; }

 private:
  template <class T>
  static DosResult<T> Refused() {
    return {T{}, DosError::InvalidFunction};
  }
};

// The run-time error a name gives, or nothing when it makes a full path.
std::optional<int> ErrorOf(FileSystem& file_system, std::string_view path) {
  try {
    MakeFullPath(file_system, path);
  } catch (const RunStop& stop) {
    return Number(stop.error);
  }
  return std::nullopt;
}

// A name the rule refuses with 64, and why.
struct BadName {
  std::string path;
  const char* why;
};

// Each name is refused with 64 by `file_system`.
void ExpectAllRefused(FileSystem& file_system, std::span<const BadName> cases) {
  for (const BadName& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(ErrorOf(file_system, c.path), Number(RunError::BadFileName));
  }
}

struct FullPathCase {
  std::string path;
  std::string full;
};

// The names keep the case they were typed in: the lookup tries that spelling first.
TEST(MakeFullPath, MakesFullPathsKeepingTheCaseAsTyped) {
  const FullPathCase cases[] = {
      {"files.bbs", "C:\\SRV\\BBS\\files.bbs"},    // relative: current directory in front
      {"C:files.bbs", "C:\\SRV\\BBS\\files.bbs"},  // drive without a root
      {"c:\\Up\\New.Txt", "C:\\Up\\New.Txt"},      // small drive letter, absolute
      {"/up/new.txt", "C:\\up\\new.txt"},          // slashes end components too
      {"a:list", "A:\\list"},                      // a drive at its root: no doubled backslash
      {"A:", "A:\\"},                              // an empty rest is relative
      {"", "C:\\SRV\\BBS\\"},                      // likewise without a drive
      {"\\", "C:\\"},                              // the root itself
      {".\\x\\.\\y", "C:\\SRV\\BBS\\x\\y"},        // single dots dropped
      {"..\\x", "C:\\SRV\\x"},                     // two dots climb out of the directory
      {"..\\..\\x", "C:\\x"},                      // up to the root
      {"\\a\\b\\..\\..\\c", "C:\\c"},              // climbing inside the rest
      {"\\a\\..", "C:\\"},                         // climbing back to the root
      {"\\a\\", "C:\\a\\"},                        // a trailing separator stays
      {"\\a\\\\b", "C:\\a\\\\b"},                  // so does an empty component
      {"\\LONGFILENAME.TEXT", "C:\\LONGFILENAME.TEXT"},  // no eight-plus-three shortening
      {"\\a.", "C:\\a."},                                // a name may end in its dot
      {"\\\x7F\xE9~!@#$%^&()-_'{}`", "C:\\\x7F\xE9~!@#$%^&()-_'{}`"},  // what DOS allows
  };
  DrivesOnly drives;
  for (const FullPathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeFullPath(drives, c.path), c.full);
  }
}

TEST(MakeFullPath, TakesTheCurrentDriveWhenNoneIsNamed) {
  DrivesOnly drives;
  drives.current_drive = 0;  // A, at its root
  EXPECT_EQ(MakeFullPath(drives, "x.lst"), "A:\\x.lst");
  EXPECT_EQ(MakeFullPath(drives, "\\d\\x.lst"), "A:\\d\\x.lst");
}

TEST(MakeFullPath, RefusesBadNamesWith64) {
  const BadName cases[] = {
      {"a\x01b", "a control character"},
      {std::string("a\0b", 3), "NUL is a control character too"},
      {"a\tb", "so is a tab"},
      {"a\"b", "double quote"},
      {"a+b", "plus sign"},
      {"a,b", "comma"},
      {"a;b", "semicolon"},
      {"a<b", "less-than sign"},
      {"a=b", "equals sign"},
      {"a>b", "greater-than sign"},
      {"a[b", "left square bracket"},
      {"a]b", "right square bracket"},
      {"a|b", "vertical bar"},
      {"ab:c", "a colon not in second place"},
      {":ab", "a colon first"},
      {"C:\\a:b", "a second colon after a drive"},
      {"a*.lst", "asterisk"},
      {"a?.lst", "question mark"},
      {"\\.a", "a name beginning with a dot"},
      {"\\...", "three dots"},
      {"\\a\\...\\b", "three dots inside the path"},
      {"\\a.b.c", "a second dot"},
      {"\\a..b", "two dots in a name"},
      {"\\..", "above the root"},
      {"\\a\\..\\..", "above the root after climbing"},
      {"..\\..\\..\\x", "the current directory climbed past the root"},
      {"1:x", "no drive letter before the colon"},
      {"\\" + std::string(127, 'A'), "130 characters"},
      {"\\" + std::string(200, 'A') + "\\..", "too long before it is climbed out of"},
      {std::string(119, 'A'), "the current directory counts: 11 + 119"},
  };
  DrivesOnly drives;
  ExpectAllRefused(drives, cases);
}

TEST(MakeFullPath, AllowsExactly129Characters) {
  DrivesOnly drives;
  EXPECT_EQ(MakeFullPath(drives, "\\" + std::string(126, 'A')).size(), 129u);
  EXPECT_EQ(MakeFullPath(drives, std::string(118, 'A')).size(), 129u);
  // Climbing keeps the path short: only the path as it stands counts.
  std::string climbing;
  for (int i = 0; i < 40; ++i) climbing += "\\ABCDEFGH\\..";
  EXPECT_EQ(MakeFullPath(drives, climbing), "C:\\");
}

TEST(MakeFullPath, RelativeNameOnMissingDriveIs68) {
  DrivesOnly drives;
  EXPECT_EQ(ErrorOf(drives, "Q:x.lst"), Number(RunError::DeviceUnavailable));
  EXPECT_EQ(ErrorOf(drives, "q:"), Number(RunError::DeviceUnavailable));
  // The drive is asked before the rest is looked at.
  EXPECT_EQ(ErrorOf(drives, "Q:a*b"), Number(RunError::DeviceUnavailable));
  // An absolute name asks for no current directory: the open decides.
  EXPECT_EQ(MakeFullPath(drives, "Q:\\x.lst"), "Q:\\x.lst");
  drives.current_drive = 16;  // a current drive that has no directory to give
  EXPECT_EQ(ErrorOf(drives, "x.lst"), Number(RunError::DeviceUnavailable));
}

// Where the system serves them, a network root stands where the drive stands, as typed, and
// the rest follows the same rules.
TEST(MakeFullPath, TakesANetworkRootAsADrive) {
  const FullPathCase cases[] = {
      {"\\\\srv\\bbs\\FILES.BBS", "\\\\srv\\bbs\\FILES.BBS"},
      {"\\\\srv\\bbs", "\\\\srv\\bbs\\"},
      {"\\\\Srv\\Bbs\\a\\..\\new.txt", "\\\\Srv\\Bbs\\new.txt"},
      {"//srv/bbs/lists/x.lst", "//srv/bbs\\lists\\x.lst"},
      {"\\\\10.0.0.5\\c$\\x", "\\\\10.0.0.5\\c$\\x"},  // an address's dots
      {"\\\\?\\UNC\\srv\\bbs\\.\\x", "\\\\?\\UNC\\srv\\bbs\\x"},
      {"\\\\?\\D:\\BBS\\FILES.BBS", "\\\\?\\D:\\BBS\\FILES.BBS"},
  };
  DrivesOnly drives;
  drives.network = true;
  for (const FullPathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeFullPath(drives, c.path), c.full);
  }
  // A system without them reads the same text as a path of the current drive.
  drives.network = false;
  EXPECT_EQ(MakeFullPath(drives, "\\\\srv\\bbs\\x"), "C:\\\\srv\\bbs\\x");
}

TEST(MakeFullPath, TakesARelativeNameBelowANetworkDirectorysRoot) {
  DrivesOnly drives;
  drives.network = true;
  drives.directories[3] = "\\\\srv\\bbs\\UP";
  EXPECT_EQ(MakeFullPath(drives, "FILES.BBS"), "\\\\srv\\bbs\\UP\\FILES.BBS");
  EXPECT_EQ(MakeFullPath(drives, "..\\x.lst"), "\\\\srv\\bbs\\x.lst");
  EXPECT_EQ(MakeFullPath(drives, "\\x.lst"), "\\\\srv\\bbs\\x.lst");
  EXPECT_EQ(ErrorOf(drives, "..\\..\\x.lst"), Number(RunError::BadFileName));
  EXPECT_EQ(MakeFullPath(drives, "D:\\x.lst"), "D:\\x.lst");  // a drive named is that drive
  drives.directories[3] = "\\\\?\\UNC\\srv\\bbs\\";           // the share's root
  EXPECT_EQ(MakeFullPath(drives, "x.lst"), "\\\\?\\UNC\\srv\\bbs\\x.lst");
}

TEST(MakeFullPath, RefusesBadNetworkNamesWith64) {
  const BadName cases[] = {
      {"\\\\srv\\b.a.d\\x", "a share with two dots"},
      {"\\\\srv\\.bbs\\x", "a share that begins with a dot"},
      {"\\\\srv\\..\\x", "a share of two dots"},
      {"\\\\s<v\\bbs\\x", "a refused character in the server"},
      {"\\\\srv\\b+s\\x", "a refused character in the share"},
      {"\\\\srv\\bbs\\a*b", "a wildcard below the root"},
      {"\\\\srv\\bbs\\..", "above the share's root"},
      {"\\\\?\\UNC\\srv\\bbs\\a.b.c", "two dots under the prefix"},
      {"\\\\?\\GLOBALROOT\\x", "no root of a known form: the question mark"},
      {"\\\\srv\\bbs\\" + std::string(120, 'A'), "130 characters, the root counted"},
  };
  DrivesOnly drives;
  drives.network = true;
  ExpectAllRefused(drives, cases);
  EXPECT_EQ(MakeFullPath(drives, "\\\\srv\\bbs\\" + std::string(119, 'A')).size(), 129u);
}

// The directory rule: the drive and current directory as the path rule takes them, "." and
// empty components dropped, ".." at the root staying there, the names as typed.
TEST(MakeDirectoryPath, MakesTheDirectorysFullPath) {
  struct Case {
    std::string path;
    std::string full;  // "" for PathNotFound
  } cases[] = {
      {"C:\\UPLOADS\\NEW", "C:\\UPLOADS\\NEW"},
      {"c:/uploads/new", "C:\\uploads\\new"},
      {"Up", "C:\\SRV\\BBS\\Up"},
      {"C:Up", "C:\\SRV\\BBS\\Up"},
      {"A\\\\B\\", "C:\\SRV\\BBS\\A\\B"},
      {".\\A\\.\\B", "C:\\SRV\\BBS\\A\\B"},
      {"A\\..\\B", "C:\\SRV\\BBS\\B"},
      {"..\\..\\B", "C:\\B"},
      {"..\\..\\..\\..\\B", "C:\\B"},
      {"A\\..\\..\\B\\..", "C:\\SRV"},
      {"\\..\\UP", "C:\\UP"},
      {"\\", "C:\\"},
      {".", "C:\\SRV\\BBS"},
      {"...", "C:\\SRV\\BBS\\..."},
      {"a:x", "A:\\x"},
      {"D:\\UPLOADS", "D:\\UPLOADS"},  // from a drive's root: the system tells if it is there
      {"\\a+b;c", "C:\\a+b;c"},        // no character refused
      {std::string("UP\0LOADS", 8), "C:\\SRV\\BBS\\UP"},
      {"", ""},
      {"C:", "C:\\SRV\\BBS"},  // a drive alone: its current directory
      {"a:", "A:\\"},
      {std::string("C:\0X", 4), "C:\\SRV\\BBS"},
      {"d:", ""},  // a drive with no current directory
      {std::string(1, '\0'), ""},
      {"d:NEW", ""},  // a drive with no current directory
      {"1:\\X", ""},  // no letter before the colon
  };
  DrivesOnly drives;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DosResult<std::string> full = MakeDirectoryPath(drives, c.path);
    EXPECT_EQ(full.error, c.full.empty() ? DosError::PathNotFound : DosError::None);
    EXPECT_EQ(full.value, c.full);
  }
}

TEST(MakeDirectoryPath, KeepsANetworkRoot) {
  DrivesOnly drives;
  drives.network = true;
  EXPECT_EQ(MakeDirectoryPath(drives, "\\\\srv\\bbs\\up\\..\\..\\x").value, "\\\\srv\\bbs\\x");
  EXPECT_EQ(MakeDirectoryPath(drives, "\\\\srv\\bbs").value, "\\\\srv\\bbs\\");
  EXPECT_EQ(MakeDirectoryPath(drives, "\\\\s<v\\b.a.d").value, "\\\\s<v\\b.a.d\\");
  drives.directories[3] = "\\\\srv\\bbs\\UP";
  EXPECT_EQ(MakeDirectoryPath(drives, "NEW").value, "\\\\srv\\bbs\\UP\\NEW");
  EXPECT_EQ(MakeDirectoryPath(drives, "..\\..").value, "\\\\srv\\bbs\\");
}

}  // namespace
}  // namespace velto
