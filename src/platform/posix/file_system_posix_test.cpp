#include "platform/posix/file_system_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/posix/path_posix.h"
#include "platform/posix/test_tree_testing.h"

namespace velto {
namespace {

using posix::WorkingDirectory;

// The full path the path rule makes of `relative` in a run whose directory is `root`: the
// file system takes full paths only.
std::string FullIn(const std::string& root, const std::string& relative) {
  return DosSpelling(root) + "\\" + relative;
}

// Each test runs in a fresh directory that is also the working directory.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = WorkingDirectory();
    ASSERT_EQ(chdir(tree_.root().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(start_.c_str()), 0); }

  // The whole contents of the file that `path` opens, or the open's error as text.
  std::string ContentsOrError(const std::string& path) {
    DosResult<OpenFile> open = fs_.OpenListing(path);
    if (!open.ok()) return "error " + std::to_string(static_cast<int>(open.error));
    std::string contents;
    char buffer[64];
    for (;;) {
      const DosResult<std::size_t> got = open.value->ReadAt(contents.size(), buffer);
      if (!got.ok() || got.value == 0) break;
      contents.append(buffer, got.value);
    }
    open.value.Close();
    return contents;
  }

  // The full path of `relative` in the test's directory.
  std::string Full(const std::string& relative) const { return FullIn(tree_.root(), relative); }

  std::string start_;
  TestTree tree_;
  std::unique_ptr<FileSystem> owned_fs_ = MakePosixFileSystem();
  FileSystem& fs_ = *owned_fs_;
};

std::string Error(DosError error) {
  return "error " + std::to_string(static_cast<int>(error));
}

// As typed first, else the one name equal ignoring case; of several, none is guessed.
TEST_F(PosixFileSystemTest, FindsEachComponentAsTypedElseItsOneSpelling) {
  tree_.File("readme.txt", "r");
  tree_.File("ABC", "upper");
  tree_.File("abc", "lower");
  tree_.Directory("Mixed/Deeper");
  tree_.File("Mixed/Deeper/file.Bbs", "deep");
  tree_.File("Mixed/Deeper/FILE.bbs", "second spelling");
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {Full("README.TXT"), "r"},
      {Full("abc"), "lower"},                        // exact
      {Full("ABC"), "upper"},                        // exact
      {Full("Abc"), Error(DosError::AccessDenied)},  // no exact name, and two others
      {Full("MIXED\\DEEPER\\FILE.BBS"), Error(DosError::AccessDenied)},
      {Full("MIXED\\DEEPER\\FILE.bbs"), "second spelling"},
      {Full("mixed/deeper/file.Bbs"), "deep"},
      {DosSpelling(tree_.Path("README.TXT")), "r"},
      {"c" + Full("README.TXT").substr(1), "r"},
      {Full("MIXED\\\\DEEPER\\FILE.bbs\\"), "second spelling"},
      {Full("MISSING.TXT"), Error(DosError::FileNotFound)},
      {Full("NODIR\\README.TXT"), Error(DosError::PathNotFound)},
      {Full("README.TXT\\X"), Error(DosError::PathNotFound)},
      {"D" + Full("README.TXT").substr(1), Error(DosError::PathNotFound)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ContentsOrError(c.path), c.expected);
  }
}

// In a directory others may write, a report with a second hard link is refused, as is a name
// of several spellings anywhere; each refusal says why. The user's own link is followed.
TEST_F(PosixFileSystemTest, RefusalsOfTheUploadDirectorySayWhy) {
  tree_.Directory("up");
  ASSERT_EQ(chmod(tree_.Path("up").c_str(), 01777), 0);
  tree_.File("mine.txt", "mine");
  ASSERT_EQ(link(tree_.Path("mine.txt").c_str(), tree_.Path("up/TWO.TXT").c_str()), 0);
  ASSERT_EQ(symlink(tree_.Path("mine.txt").c_str(), tree_.Path("up/LINK.TXT").c_str()), 0);
  tree_.File("up/files.bbs", "a");
  tree_.File("up/FILES.BBS", "b");
  DosResult<OpenFile> two = fs_.OpenReport(Full("UP\\TWO.TXT"), ReportOpen::Existing);
  EXPECT_EQ(two.error, DosError::AccessDenied);
  EXPECT_EQ(two.reason,
            tree_.Path("up/TWO.TXT") +
                ": refused: a report with 2 hard links in a directory others can write");
  EXPECT_EQ(ContentsOrError(Full("UP\\TWO.TXT")), "mine");  // read as a listing, one owner: taken
  EXPECT_EQ(ContentsOrError(Full("UP\\LINK.TXT")), "mine");
  EXPECT_EQ(ContentsOrError(Full("up\\Files.Bbs")), Error(DosError::AccessDenied));
  DosResult<OpenFile> several = fs_.OpenListing(Full("up\\Files.Bbs"));
  EXPECT_EQ(several.reason, tree_.Path("up/Files.Bbs") +
                                ": refused: several names match ignoring case: "
                                "FILES.BBS files.bbs");
}

TEST_F(PosixFileSystemTest, OpenRefusesDirectoriesAndSocketsAndOpensDevices) {
  tree_.Directory("sub");
  tree_.File("plain", "x");
  ASSERT_EQ(mkfifo(tree_.Path("pipe").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = tree_.Path("sock");
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  EXPECT_EQ(fs_.OpenListing(Full("SUB")).error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenReport(Full("SUB"), ReportOpen::Existing).error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenReport(Full("SUB"), ReportOpen::Create).error, DosError::AccessDenied);
  EXPECT_EQ(fs_.OpenReport(Full("SOCK"), ReportOpen::WriteOnly).error, DosError::AccessDenied);
  close(sock);

  const struct {
    std::string path;
    bool character_device;
  } opened[] = {{Full("PLAIN"), false}, {Full("PIPE"), true}, {"C:\\DEV\\NULL", true}};
  // A fifo report waits for its reader: this one has it.
  const int reader = open(tree_.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (const auto& c : opened) {
    SCOPED_TRACE(c.path);
    DosResult<OpenFile> open = fs_.OpenReport(c.path, ReportOpen::Existing);
    ASSERT_TRUE(open.ok());
    EXPECT_EQ(open.value->Identify().value.character_device, c.character_device);
    EXPECT_TRUE(open.value->Sync().ok());  // a fifo or /dev/null cannot sync: no failure
    EXPECT_TRUE(open.value.Close().ok());
  }
  close(reader);
}

// The copy search's open: a regular file of the current directory, by its name as it stands,
// or the running user's link to one; a fifo (no writer: an open that waited would hang here),
// a device, a directory or a socket refused, and nothing made.
TEST_F(PosixFileSystemTest, AnEntryIsOpenedOnlyWhenItIsARegularFile) {
  tree_.Directory("sub");
  tree_.File("plain", "bytes");
  ASSERT_EQ(mkfifo(tree_.Path("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("plain", tree_.Path("mine").c_str()), 0);
  ASSERT_EQ(symlink("pipe", tree_.Path("to-pipe").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", tree_.Path("to-null").c_str()), 0);
  for (const char* name : {"plain", "mine"}) {
    SCOPED_TRACE(name);
    DosResult<OpenFile> open = fs_.OpenEntry(name);
    ASSERT_TRUE(open.ok());
    char buffer[16];
    const DosResult<std::size_t> read = open.value->ReadAt(0, buffer);
    EXPECT_EQ(std::string(buffer, read.value), "bytes");
    EXPECT_EQ(open.value->Identify().value.size, 5u);
    EXPECT_TRUE(open.value.Close().ok());
  }
  for (const char* name : {"sub", "pipe", "to-pipe", "to-null", "PLAIN", "missing"}) {
    SCOPED_TRACE(name);
    const DosError refused = fs_.OpenEntry(name).error;
    EXPECT_TRUE(refused == DosError::AccessDenied || refused == DosError::FileNotFound);
    if (std::string_view(name) == "missing" || std::string_view(name) == "PLAIN") {
      EXPECT_EQ(refused, DosError::FileNotFound);
    }
  }
  EXPECT_NE(access(tree_.Path("missing").c_str(), F_OK), 0);
}

TEST_F(PosixFileSystemTest, CreateMakesMissingFilesAndNeverShortens) {
  tree_.File("report.txt", "kept contents");
  DosResult<OpenFile> existing = fs_.OpenReport(Full("REPORT.TXT"), ReportOpen::Create);
  ASSERT_TRUE(existing.ok());
  EXPECT_EQ(existing.value->Size().value, 13u);
  existing.value.Close();
  EXPECT_EQ(tree_.Contents("report.txt"), "kept contents");
  EXPECT_FALSE(std::filesystem::exists(tree_.Path("REPORT.TXT")));

  DosResult<OpenFile> created = fs_.OpenReport(Full("NEW.TXT"), ReportOpen::Create);
  ASSERT_TRUE(created.ok());
  const std::string bytes = "line\r\n";
  EXPECT_EQ(created.value->WriteAt(0, bytes).value, bytes.size());
  EXPECT_EQ(created.value->WriteAt(2, std::string_view("ab")).value, 2u);  // at the offset
  char back[8];
  EXPECT_EQ(created.value->ReadAt(1, back).value, 5u);
  EXPECT_EQ(std::string(back, 5), "iab\r\n");
  EXPECT_TRUE(created.value->Truncate(4).ok());
  EXPECT_EQ(created.value->Size().value, 4u);
  created.value.Close();
  EXPECT_EQ(tree_.Contents("NEW.TXT"), "liab");  // made under the name as written

  EXPECT_EQ(fs_.OpenReport(Full("NODIR\\NEW.TXT"), ReportOpen::Create).error,
            DosError::PathNotFound);
}

TEST_F(PosixFileSystemTest, LockIsRefusedWhileAnotherOpenFileHoldsIt) {
  tree_.File("report.txt", "");
  DosResult<OpenFile> first = fs_.OpenReport(Full("REPORT.TXT"), ReportOpen::Existing);
  DosResult<OpenFile> second = fs_.OpenReport(Full("REPORT.TXT"), ReportOpen::Existing);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_TRUE(first.value->Lock().ok());
  EXPECT_EQ(second.value->Lock().error, DosError::LockViolation);
  first.value.Close();
  EXPECT_TRUE(second.value->Lock().ok());
  second.value.Close();
}

TEST_F(PosixFileSystemTest, WriteToAFullDiskIsShortWithoutError) {
  DosResult<OpenFile> full = fs_.OpenReport("C:\\dev\\full", ReportOpen::WriteOnly);
  ASSERT_TRUE(full.ok());
  const std::string bytes(512, 'x');
  const DosResult<std::size_t> written = full.value->WriteAt(0, bytes);
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, 0u);
  full.value.Close();
}

TEST_F(PosixFileSystemTest, CurrentDirectoryOfAnyDepthInTheFileSystemsCase) {
  const std::string deep = "first-long-directory-name/second-long-directory-name/Third";
  tree_.Directory(deep);
  EXPECT_EQ(fs_.GetCurrentDrive(), kDriveC);
  fs_.EnterDirectory("A:");
  EXPECT_EQ(fs_.GetCurrentDrive(), kDriveC);

  ASSERT_TRUE(
      fs_.EnterDirectory(Full("FIRST-LONG-DIRECTORY-NAME\\SECOND-LONG-DIRECTORY-NAME/THIRD")).ok());
  std::string expected = tree_.Path(deep).substr(1);
  std::replace(expected.begin(), expected.end(), '/', '\\');
  ASSERT_GT(expected.size(), 63u);
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, expected);
  EXPECT_EQ(fs_.GetCurrentDirectory(3).value, expected);
  EXPECT_EQ(fs_.GetCurrentDirectory(1).error, DosError::InvalidDrive);

  ASSERT_TRUE(fs_.EnterDirectory("C:\\").ok());
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, "");
  ASSERT_TRUE(fs_.EnterDirectory(DosSpelling(tree_.Path(deep))).ok());
  EXPECT_EQ(fs_.GetCurrentDirectory(0).value, expected);
}

// What is no directory is not entered, and entering one never moves the process: a link to a
// directory is entered as the place of the run alone.
TEST_F(PosixFileSystemTest, EnterDirectoryRefusesWhatIsNoDirectory) {
  tree_.Directory("real/sub");
  tree_.File("plain", "");
  std::filesystem::create_directory_symlink(tree_.Path("real/sub"), tree_.Path("link"));
  ASSERT_TRUE(fs_.EnterDirectory(Full("LINK")).ok());
  EXPECT_EQ(WorkingDirectory(), tree_.root());

  const struct {
    std::string path;
    DosError error;
  } refused[] = {{Full("MISSING"), DosError::PathNotFound},
                 {Full("PLAIN"), DosError::PathNotFound},
                 {Full("MISSING\\SUB"), DosError::PathNotFound},
                 {"E:\\", DosError::PathNotFound}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs_.EnterDirectory(c.path).error, c.error);
  }
  EXPECT_EQ(WorkingDirectory(), tree_.root());
}

// Permissions bind only an unprivileged user: as root the checks run in a child that gives
// up root first.
TEST_F(PosixFileSystemTest, PermissionRefusalsAreAccessDenied) {
  tree_.Directory("closed");
  tree_.File("readonly.txt", "x");
  std::filesystem::permissions(tree_.root(), std::filesystem::perms::all);
  std::filesystem::permissions(tree_.Path("closed"), std::filesystem::perms::none);
  std::filesystem::permissions(tree_.Path("readonly.txt"), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::others_read);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(10);
    const std::unique_ptr<FileSystem> owned = MakePosixFileSystem();
    FileSystem& fs = *owned;
    if (fs.EnterDirectory(Full("CLOSED")).error != DosError::AccessDenied) _exit(1);
    if (fs.OpenListing(Full("CLOSED\\ANY")).error != DosError::AccessDenied) _exit(2);
    if (fs.OpenReport(Full("READONLY.TXT"), ReportOpen::Existing).error != DosError::AccessDenied)
      _exit(3);
    if (fs.OpenReport(Full("READONLY.TXT"), ReportOpen::WriteOnly).error != DosError::AccessDenied)
      _exit(4);
    if (fs.OpenReport(Full("READONLY.TXT"), ReportOpen::Create).error != DosError::AccessDenied)
      _exit(5);
    if (!fs.OpenListing(Full("READONLY.TXT")).ok()) _exit(6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::filesystem::permissions(tree_.Path("closed"), std::filesystem::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
}

}  // namespace
}  // namespace velto
