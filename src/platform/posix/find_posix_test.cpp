#include "platform/posix/find_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/path_posix.h"
#include "platform/posix/test_tree_testing.h"

namespace velto::posix {
namespace {

struct Found {
  std::string name;
  std::uint8_t attribute;
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
  *out << "{\"" << found.name << "\", " << int{found.attribute} << "}";
}

// Each test walks a fresh directory that is also the working directory, in UTC unless it says.
class DirectoryWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = WorkingDirectory();
    const char* zone = getenv("TZ");
    if (zone != nullptr) start_zone_ = zone;
    ASSERT_EQ(chdir(tree_.root().c_str()), 0);
    SetZone("UTC0");
  }
  void TearDown() override {
    if (start_zone_.has_value()) {
      SetZone(start_zone_->c_str());
    } else {
      unsetenv("TZ");
      tzset();
    }
    ASSERT_EQ(chdir(start_.c_str()), 0);
  }

  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

  // Every entry of one walk, in the order delivered.
  std::vector<FindData> Walk() {
    std::vector<FindData> all;
    FindData entry;
    DosStatus status = fs_.FirstFile({}, entry);
    while (status.ok()) {
      all.push_back(entry);
      status = fs_.NextFile(entry);
    }
    EXPECT_EQ(status.error, DosError::NoMoreFiles);
    // The end, and every entry left out on the way to it, leave the last entry found.
    if (!all.empty()) {
      EXPECT_EQ(entry.name, all.back().name);
    }
    return all;
  }
  std::vector<Found> Names() {
    std::vector<Found> names;
    for (const FindData& entry : Walk()) {
      names.push_back({entry.name, entry.attribute});
    }
    return names;
  }

  void SetModified(const std::string& name, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree_.Path(name).c_str(), times, 0), 0);
  }

  std::string start_;
  std::optional<std::string> start_zone_;
  TestTree tree_;
  std::unique_ptr<FileSystem> owned_fs_ = MakePosixFileSystem();
  FileSystem& fs_ = *owned_fs_;
};

TEST_F(DirectoryWalkTest, OrdinaryFilesOnlyInByteOrderOfTheNameAsGiven) {
  tree_.File("b.txt", "12345");
  tree_.File("A.TXT", "");
  tree_.File(".hidden", "");
  tree_.File("case", "");
  tree_.File("CASE", "");
  tree_.File("a-very-long-file-name.text", "");
  tree_.File("ro", "");
  std::filesystem::permissions(tree_.Path("ro"), std::filesystem::perms::owner_read);
  tree_.Directory("sub");
  tree_.Directory(".git");
  ASSERT_EQ(mkfifo(tree_.Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("b.txt", tree_.Path("link"));
  std::filesystem::create_symlink("nowhere", tree_.Path("dead"));
  std::filesystem::create_symlink("sub", tree_.Path("dirlink"));
  std::filesystem::create_symlink("loop", tree_.Path("loop"));

  const std::vector<Found> expected = {{"A-VERY-LONG-FILE-NAME.TEXT", 0},
                                       {"A.TXT", 0},
                                       {"B.TXT", 0},
                                       {"CASE", 0},
                                       {"CASE", 0},
                                       {"LINK", 0},
                                       {"RO", kAttrReadOnly}};
  EXPECT_EQ(Names(), expected);

  const std::vector<FindData> walked = Walk();
  ASSERT_EQ(walked.size(), expected.size());
  EXPECT_EQ(walked[5].size, 5u);  // the link's target

  // The walk has ended: Find Next stays at the end.
  FindData entry;
  EXPECT_EQ(fs_.NextFile(entry).error, DosError::NoMoreFiles);
}

// Enough names to be ordered by their bytes in buckets: names that share a long start, names
// that differ only after their first eight bytes, spellings that differ only in case, bytes
// above 127. The order is that of a plain sort by the name as given, then by the name.
TEST_F(DirectoryWalkTest, ManyNamesInTheOrderOfAPlainSort) {
  std::vector<std::string> names;
  for (int n = 0; n < 700; ++n) {
    names.push_back("upload_" + std::to_string(n * 7919 % 1000) + ".zip");
    if (n % 5 == 0) names.push_back("backup-2024-12-" + std::to_string(n) + ".tar");
    if (n % 7 == 0) names.push_back("Upload_" + std::to_string(n * 7919 % 1000) + ".zip");
    if (n % 50 == 0) names.push_back("\xC3\xA9t\xC3\xA9-" + std::to_string(n));
    if (n % 9 == 0) names.push_back(std::to_string(n));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::pair<std::string, std::string>> expected;  // the name as given, the name
  for (const std::string& name : names) {
    tree_.File(name, "");
    expected.emplace_back(NameAsGiven(name), name);
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> walked;
  for (const FindData& entry : Walk()) walked.push_back(entry.name);
  ASSERT_EQ(walked.size(), expected.size());
  for (std::size_t at = 0; at < walked.size(); ++at) {
    ASSERT_EQ(walked[at], expected[at].first) << "at " << at;
  }
}

// Look-alikes, names equal ignoring case, come with their spelling, in byte order of it;
// skipped details are asked with the spelling too.
TEST_F(DirectoryWalkTest, LookAlikesComeWithTheirSpelling) {
  tree_.File("good.zip", "");
  tree_.File("GOOD.ZIP", "");
  tree_.File("Good.Zip", "");
  tree_.File("only.zip", "");
  std::vector<std::string> asked;
  const DetailsNotNeeded listed = [&](const EntryName& name) {
    asked.push_back(std::string(name.given) + "/" + std::string(name.spelled));
    return false;
  };
  std::vector<std::string> walked;
  FindData entry;
  for (DosStatus found = fs_.FirstFile(listed, entry); found.ok(); found = fs_.NextFile(entry)) {
    walked.push_back(entry.name + "/" + entry.spelled);
  }
  const std::vector<std::string> expected = {"GOOD.ZIP/GOOD.ZIP", "GOOD.ZIP/Good.Zip",
                                             "GOOD.ZIP/good.zip", "ONLY.ZIP/"};
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(asked, expected);
}

TEST_F(DirectoryWalkTest, HiddenSystemAndDirectoryEntriesAreLeftOut) {
  tree_.File(".hidden", "");
  tree_.File("plain", "");
  tree_.Directory("sub");
  ASSERT_EQ(mkfifo(tree_.Path("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("nowhere", tree_.Path("dead"));
  std::filesystem::create_symlink("sub", tree_.Path("to-sub"));
  EXPECT_EQ(Names(), (std::vector<Found>{{"PLAIN", 0}}));
}

TEST_F(DirectoryWalkTest, NameAsGivenShowsOddBytesAndCutsNothing) {
  tree_.File("tab\there", "");
  tree_.File("del\x7f", "");
  tree_.File("x\x01y", "");
  tree_.File("MiXeD.TxT", "");
  tree_.File("\xc3\xa9t\xc3\xa9", "");  // bytes of 128 and above stay as they are
  const std::vector<Found> expected = {
      {"DEL?", 0}, {"MIXED.TXT", 0}, {"TAB?HERE", 0}, {"X?Y", 0}, {"\xc3\xa9T\xc3\xa9", 0}};
  EXPECT_EQ(Names(), expected);
}

// A C1 control, in UTF-8 or as a stray byte, shows as one "?" and sorts by that form: "A?C"
// before "AB".
TEST_F(DirectoryWalkTest, C1ControlsShowAsOneQuestionMarkEach) {
  tree_.File(
      "a\xc2\x9b"
      "c",
      "");
  tree_.File("ab", "");
  tree_.File("z\x85\x9f", "");
  const std::vector<Found> expected = {{"A?C", 0}, {"AB", 0}, {"Z??", 0}};
  EXPECT_EQ(Names(), expected);
}

// The directory walked removed under the run (its working directory) is gone, not empty.
TEST_F(DirectoryWalkTest, RemovedDirectoryIsPathNotFound) {
  tree_.Directory("gone");
  ASSERT_EQ(chdir(tree_.Path("gone").c_str()), 0);
  ASSERT_EQ(rmdir(tree_.Path("gone").c_str()), 0);
  FindData entry;
  EXPECT_EQ(fs_.FirstFile({}, entry).error, DosError::PathNotFound);
}

TEST_F(DirectoryWalkTest, ModificationTimeAsLocalDosWordsWithClamps) {
  const struct {
    const char* zone;
    std::int64_t seconds;
    std::uint16_t date;
    std::uint16_t time;
  } cases[] = {
      {"UTC0", 1709214337, (44 << 9) | (2 << 5) | 29, (13 << 11) | (45 << 5) | 18},  // :37 -> 36
      {"UTC0", 315532800, 0x0021, 0},         // 1980-01-01 00:00:00
      {"UTC0", 315532799, 0x0021, 0},         // a second before: clamped
      {"UTC0", 0, 0x0021, 0},                 // 1970
      {"UTC0", -315619200, 0x0021, 0},        // 1960
      {"UTC0", 4354819199, 0xFF9F, 0xBF7D},   // 2107-12-31 23:59:59 -> :58
      {"UTC0", 4354819200, 0xFF9F, 0xBF7D},   // 2108: clamped
      {"UTC0", 16725225600, 0xFF9F, 0xBF7D},  // 2500
      {"IST-5:30", 1709236800, (44 << 9) | (3 << 5) | 1, (1 << 11) | (30 << 5)},  // next day
      {"EST5", 315550800, 0x0021, 0},  // 1980-01-01 00:00 in New York
      {"EST5", 315550799, 0x0021, 0},  // 1979 there, though 1980 in UTC
  };
  tree_.File("file", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
    SetZone(c.zone);
    SetModified("file", c.seconds);
    const std::vector<FindData> walked = Walk();
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].date, c.date);
    EXPECT_EQ(walked[0].time, c.time);
  }
}

TEST_F(DirectoryWalkTest, SizeIsTheFull64BitSize) {
  const std::uint64_t five_gib = 5ull << 30;
  tree_.File("big", "");
  std::filesystem::resize_file(tree_.Path("big"), five_gib);  // sparse
  const std::vector<FindData> walked = Walk();
  ASSERT_EQ(walked.size(), 1u);
  EXPECT_EQ(walked[0].size, five_gib);
}

// The directory is read whole at the walk's first file, so files removed afterwards show which
// entries still had a status call to come: a listed file of a known type has none and is delivered
// all the same, an unlisted one is left out as before.
TEST_F(DirectoryWalkTest, StatusOnlyForEntriesWhoseDetailsAreNeeded) {
  tree_.File("a-first", "1");
  tree_.File("listed.zip", "12345");
  tree_.File("new.zip", "123");
  tree_.File("gone-listed", "");
  tree_.File("gone-new", "");
  std::filesystem::create_symlink("listed.zip", tree_.Path("listed.lnk"));
  SetModified("new.zip", 1700000000);
  const DetailsNotNeeded listed = [](const EntryName& name) {
    return name.given == "LISTED.ZIP" || name.given == "LISTED.LNK" || name.given == "GONE-LISTED";
  };
  std::vector<FindData> walked;
  FindData entry;
  DosStatus status = fs_.FirstFile(listed, entry);
  std::filesystem::remove(tree_.Path("gone-listed"));
  std::filesystem::remove(tree_.Path("gone-new"));
  while (status.ok()) {
    walked.push_back(entry);
    status = fs_.NextFile(entry);
  }
  ASSERT_EQ(walked.size(), 5u);
  const struct {
    const char* name;
    bool described;
    bool asked;  // whether the caller's function was asked: never of a link
    std::uint64_t size;
  } expected[] = {{"A-FIRST", true, true, 1},
                  {"GONE-LISTED", false, true, 0},
                  {"LISTED.LNK", true, false, 5},
                  {"LISTED.ZIP", false, true, 0},
                  {"NEW.ZIP", true, true, 3}};
  for (std::size_t i = 0; i < walked.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(walked[i].name, expected[i].name);
    EXPECT_EQ(walked[i].described, expected[i].described);
    EXPECT_EQ(walked[i].details_asked, expected[i].asked);
    EXPECT_EQ(walked[i].size, expected[i].size);
  }
  EXPECT_EQ(walked[3].date, 0);
  EXPECT_NE(walked[4].date, 0);
}

// An entry left out on the way (gone since the read) leaves the entry delivered before it
// whole, the walk's question of it too: here a link, which is never asked.
TEST_F(DirectoryWalkTest, AnEntryLeftOutLeavesTheLastOneAsItWas) {
  tree_.Directory("sub");
  tree_.File("sub/target", "123");
  std::filesystem::create_symlink("sub/target", tree_.Path("a.lnk"));
  tree_.File("b-gone", "");
  const DetailsNotNeeded none_listed = [](const EntryName&) { return false; };
  FindData entry;
  ASSERT_TRUE(fs_.FirstFile(none_listed, entry).ok());
  std::filesystem::remove(tree_.Path("b-gone"));
  EXPECT_EQ(entry.name, "A.LNK");
  EXPECT_FALSE(entry.details_asked);
  EXPECT_EQ(fs_.NextFile(entry).error, DosError::NoMoreFiles);
  EXPECT_EQ(entry.name, "A.LNK");
  EXPECT_TRUE(entry.described);
  EXPECT_FALSE(entry.details_asked);
  EXPECT_EQ(entry.size, 3u);
}

// Another user's link is delivered as itself, broken or not, and never followed; the running
// user's is followed. Only root can give a link to another user.
TEST_F(DirectoryWalkTest, AStrangersLinkIsTheLinkItself) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  tree_.File("target.zip", "twelve bytes");
  std::filesystem::create_symlink("target.zip", tree_.Path("mine.lnk"));
  std::filesystem::create_symlink("target.zip", tree_.Path("theirs.lnk"));
  std::filesystem::create_symlink("nowhere/at/all", tree_.Path("broken.lnk"));
  for (const char* name : {"theirs.lnk", "broken.lnk"}) {
    ASSERT_EQ(lchown(tree_.Path(name).c_str(), 4242, 4242), 0);
  }
  struct Seen {
    std::string name;
    std::uint64_t size;
    std::optional<std::uint32_t> owner;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (const FindData& entry : Walk())
    seen.push_back({entry.name, entry.size, entry.unfollowed_link_owner});
  EXPECT_TRUE(seen == (std::vector<Seen>{{"BROKEN.LNK", 14, 4242},
                                         {"MINE.LNK", 12, std::nullopt},
                                         {"TARGET.ZIP", 12, std::nullopt},
                                         {"THEIRS.LNK", 10, 4242}}));
}

// A stranger who renames his link over his own upload between the directory read (a regular
// file) and its status gets the link walked as itself, never its target: here the swap is made
// when the walk asks whether the entry's details are needed, the moment before its status.
TEST_F(DirectoryWalkTest, AFileSwappedForAStrangersLinkAfterTheReadIsTheLinkItself) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  tree_.File("secret", "a secret of thirty-one bytes...");
  tree_.File("upload.zip", "upload");
  const DetailsNotNeeded swap = [this](const EntryName& name) {
    if (name.given == "UPLOAD.ZIP") {
      const std::string link = tree_.Path("link.tmp");
      EXPECT_EQ(symlink("secret", link.c_str()), 0);
      EXPECT_EQ(lchown(link.c_str(), 4242, 4242), 0);
      EXPECT_EQ(rename(link.c_str(), tree_.Path("upload.zip").c_str()), 0);
    }
    return false;
  };
  FindData entry;
  DosStatus status = fs_.FirstFile(swap, entry);
  while (status.ok() && entry.name != "UPLOAD.ZIP") status = fs_.NextFile(entry);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(entry.size, 6u);  // the link's own: "secret"
  EXPECT_EQ(entry.unfollowed_link_owner, std::optional<std::uint32_t>(4242));
  struct stat link;
  ASSERT_EQ(lstat(tree_.Path("upload.zip").c_str(), &link), 0);
  ASSERT_TRUE(entry.identity.has_value());
  EXPECT_EQ(entry.identity->inode, link.st_ino);
}

// The walk tells each described entry's identity from its own status, a followed link's
// target's: no one need look the name up again.
TEST_F(DirectoryWalkTest, ADescribedEntryCarriesItsIdentity) {
  tree_.File("target.zip", "twelve bytes");
  std::filesystem::create_symlink("target.zip", tree_.Path("mine.lnk"));
  struct stat target;
  ASSERT_EQ(stat(tree_.Path("target.zip").c_str(), &target), 0);
  const std::vector<FindData> walked = Walk();
  ASSERT_EQ(walked.size(), 2u);
  for (const FindData& entry : walked) {
    SCOPED_TRACE(entry.name);
    ASSERT_TRUE(entry.identity.has_value());
    EXPECT_EQ(entry.identity->device, target.st_dev);
    EXPECT_EQ(entry.identity->inode, target.st_ino);
  }
}

TEST_F(DirectoryWalkTest, WalksTheCurrentDirectoryOnly) {
  tree_.Directory("Sub");
  tree_.File("Sub/one.bbs", "");
  tree_.File("Sub/two.txt", "");
  tree_.File("top.txt", "");
  EXPECT_EQ(Names(), (std::vector<Found>{{"TOP.TXT", 0}}));
  ASSERT_EQ(chdir(tree_.Path("Sub").c_str()), 0);
  EXPECT_EQ(Names(), (std::vector<Found>{{"ONE.BBS", 0}, {"TWO.TXT", 0}}));
  tree_.Directory("Empty");
  ASSERT_EQ(chdir(tree_.Path("Empty").c_str()), 0);
  FindData entry;
  EXPECT_EQ(fs_.FirstFile({}, entry).error, DosError::NoMoreFiles);
}

}  // namespace
}  // namespace velto::posix
