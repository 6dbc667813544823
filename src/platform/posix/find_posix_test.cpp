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
#include "platform/dos_stamp.h"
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

  // One entry as a walk that reads every entry's status (a run with --missing) sees it.
  struct Walked {
    std::string name;
    std::string spelled;
    std::uint8_t attribute = 0;
    std::uint64_t size = 0;
    std::uint16_t date = 0;  // the DOS words of its stamp
    std::uint16_t time = 0;
    std::optional<std::uint32_t> unfollowed_link_owner;
  };
  // The directory read and put in the walk's order, as the walk above the seam does.
  DirectoryListing Listed() {
    DirectoryListing listing;
    EXPECT_TRUE(fs_.ListDirectory(listing).ok());
    listing.OrderForWalk(fs_.NameCase());
    return listing;
  }
  // Entry i of the listing with its status, when it is an ordinary file.
  std::optional<Walked> Described(const DirectoryListing& listing, std::size_t i) {
    const DosResult<EntryStatus> status = fs_.StatusOfEntry(listing, i);
    const auto attributes =
        static_cast<std::uint8_t>(listing.Attributes(i) | status.value.attributes);
    if (!status.ok() || !IsOrdinaryEntry(attributes)) return std::nullopt;
    return Walked{std::string(listing.Given(i)),
                  std::string(listing.Spelled(i)),
                  attributes,
                  status.value.size,
                  status.value.stamp.date,
                  status.value.stamp.time,
                  status.value.unfollowed_link_owner};
  }
  // Every ordinary file of one walk, in the walk's order, each with its status.
  std::vector<Walked> Walk() {
    const DirectoryListing listing = Listed();
    std::vector<Walked> all;
    for (std::size_t i = 0; i < listing.size(); ++i) {
      if (std::optional<Walked> entry = Described(listing, i)) all.push_back(*entry);
    }
    return all;
  }
  std::vector<Found> Names() {
    std::vector<Found> names;
    for (const Walked& entry : Walk()) {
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

  const std::vector<Walked> walked = Walk();
  ASSERT_EQ(walked.size(), expected.size());
  EXPECT_EQ(walked[5].size, 5u);  // the link's target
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
  for (const Walked& entry : Walk()) walked.push_back(entry.name);
  ASSERT_EQ(walked.size(), expected.size());
  for (std::size_t at = 0; at < walked.size(); ++at) {
    ASSERT_EQ(walked[at], expected[at].first) << "at " << at;
  }
}

// Look-alikes, names equal ignoring case, come with their spelling, in byte order of it.
TEST_F(DirectoryWalkTest, LookAlikesComeWithTheirSpelling) {
  tree_.File("good.zip", "");
  tree_.File("GOOD.ZIP", "");
  tree_.File("Good.Zip", "");
  tree_.File("only.zip", "");
  std::vector<std::string> walked;
  for (const Walked& entry : Walk()) walked.push_back(entry.name + "/" + entry.spelled);
  const std::vector<std::string> expected = {"GOOD.ZIP/GOOD.ZIP", "GOOD.ZIP/Good.Zip",
                                             "GOOD.ZIP/good.zip", "ONLY.ZIP/"};
  EXPECT_EQ(walked, expected);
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
  DirectoryListing listing;
  EXPECT_EQ(fs_.ListDirectory(listing).error, DosError::PathNotFound);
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
    const std::vector<Walked> walked = Walk();
    ASSERT_EQ(walked.size(), 1u);
    EXPECT_EQ(walked[0].date, c.date);
    EXPECT_EQ(walked[0].time, c.time);
  }
}

TEST_F(DirectoryWalkTest, SizeIsTheFull64BitSize) {
  const std::uint64_t five_gib = 5ull << 30;
  tree_.File("big", "");
  std::filesystem::resize_file(tree_.Path("big"), five_gib);  // sparse
  const std::vector<Walked> walked = Walk();
  ASSERT_EQ(walked.size(), 1u);
  EXPECT_EQ(walked[0].size, five_gib);
}

// The directory is read whole at once, so files removed afterwards show that the listing
// needs no status: a status is read only when asked for, and then finds a file gone.
TEST_F(DirectoryWalkTest, StatusOnlyForTheEntriesAskedAbout) {
  tree_.File("a-first", "1");
  tree_.File("gone", "");
  tree_.File("new.zip", "123");
  std::filesystem::create_symlink("new.zip", tree_.Path("new.lnk"));
  tree_.Directory("sub");
  SetModified("new.zip", 1700000000);
  const DirectoryListing listing = Listed();
  std::filesystem::remove(tree_.Path("gone"));
  ASSERT_EQ(listing.size(), 4u);  // the directory left out by the read's type
  const struct {
    const char* name;
    EntryKind kind;
    bool there;
    std::uint64_t size;
  } expected[] = {{"A-FIRST", EntryKind::Settled, true, 1},
                  {"GONE", EntryKind::Settled, false, 0},
                  {"NEW.LNK", EntryKind::Undecided, true, 3},
                  {"NEW.ZIP", EntryKind::Settled, true, 3}};
  for (std::size_t i = 0; i < listing.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(listing.Given(i), expected[i].name);
    EXPECT_EQ(listing.Kind(i), expected[i].kind);
    const DosResult<EntryStatus> status = fs_.StatusOfEntry(listing, i);
    EXPECT_EQ(status.ok(), expected[i].there);
    if (status.ok()) {
      EXPECT_EQ(status.value.size, expected[i].size);
    }
  }
  EXPECT_EQ(fs_.StatusOfEntry(listing, 1).error, DosError::FileNotFound);
  EXPECT_NE(fs_.StatusOfEntry(listing, 3).value.stamp.date, 0);
}

// The directory removed after its read: an entry's status tells it is gone, not the entry.
TEST_F(DirectoryWalkTest, StatusAfterTheDirectoryIsRemovedIsPathNotFound) {
  tree_.Directory("gone");
  tree_.File("gone/a", "");
  ASSERT_EQ(chdir(tree_.Path("gone").c_str()), 0);
  const DirectoryListing listing = Listed();
  ASSERT_EQ(listing.size(), 1u);
  ASSERT_EQ(unlink(tree_.Path("gone/a").c_str()), 0);
  ASSERT_EQ(rmdir(tree_.Path("gone").c_str()), 0);
  EXPECT_EQ(fs_.StatusOfEntry(listing, 0).error, DosError::PathNotFound);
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
  for (const Walked& entry : Walk())
    seen.push_back({entry.name, entry.size, entry.unfollowed_link_owner});
  EXPECT_TRUE(seen == (std::vector<Seen>{{"BROKEN.LNK", 14, 4242},
                                         {"MINE.LNK", 12, std::nullopt},
                                         {"TARGET.ZIP", 12, std::nullopt},
                                         {"THEIRS.LNK", 10, 4242}}));
}

// A stranger who renames his link over his own upload between the directory read (a regular
// file) and its status gets the link taken as itself, never its target.
TEST_F(DirectoryWalkTest, AFileSwappedForAStrangersLinkAfterTheReadIsTheLinkItself) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  tree_.File("secret", "a secret of thirty-one bytes...");
  tree_.File("upload.zip", "upload");
  const DirectoryListing listing = Listed();
  ASSERT_EQ(listing.size(), 2u);
  ASSERT_EQ(listing.Given(1), "UPLOAD.ZIP");
  ASSERT_EQ(listing.Kind(1), EntryKind::Settled);  // read as a regular file
  const std::string link = tree_.Path("link.tmp");
  ASSERT_EQ(symlink("secret", link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 4242, 4242), 0);
  ASSERT_EQ(rename(link.c_str(), tree_.Path("upload.zip").c_str()), 0);
  const DosResult<EntryStatus> status = fs_.StatusOfEntry(listing, 1);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value.size, 6u);  // the link's own: "secret"
  EXPECT_EQ(status.value.unfollowed_link_owner, std::optional<std::uint32_t>(4242));
  struct stat own;
  ASSERT_EQ(lstat(tree_.Path("upload.zip").c_str(), &own), 0);
  EXPECT_TRUE(status.value.identified);
  EXPECT_EQ(status.value.inode, own.st_ino);
}

// An entry's status tells its identity, a followed link's target's: no one need look the name
// up again.
TEST_F(DirectoryWalkTest, AnEntrysStatusCarriesItsIdentity) {
  tree_.File("target.zip", "twelve bytes");
  std::filesystem::create_symlink("target.zip", tree_.Path("mine.lnk"));
  struct stat target;
  ASSERT_EQ(stat(tree_.Path("target.zip").c_str(), &target), 0);
  const DirectoryListing listing = Listed();
  ASSERT_EQ(listing.size(), 2u);
  for (std::size_t i = 0; i < listing.size(); ++i) {
    SCOPED_TRACE(listing.Given(i));
    const DosResult<EntryStatus> status = fs_.StatusOfEntry(listing, i);
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status.value.identified);
    EXPECT_EQ(status.value.device, target.st_dev);
    EXPECT_EQ(status.value.inode, target.st_ino);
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
  EXPECT_EQ(Listed().size(), 0u);
}

}  // namespace
}  // namespace velto::posix
