#include "reconcile/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"
#include "platform/memory/file_system_memory.h"

namespace velto {
namespace {

// Notes the statement the run stands at, and can stop the run there as a break would.
class RecordingCheck : public StatementCheck {
 public:
  void Before(Statement statement) override {
    last = statement;
    if (break_at && *break_at == statement && --break_after == 0) {
      throw RunStop{StopKind::Break, RunError{}, 0};
    }
  }
  Statement last = Statement::SplitCommandLine;
  std::optional<Statement> break_at;
  int break_after = 1;
};

class LoadNameTableTest : public ::testing::Test {
 protected:
  LoadNameTableTest() {
    fs.AddDirectory("C:\\UPLOADS");
    fs.SetCurrentDirectoryForTest("C:\\UPLOADS");
  }

  // The run-time error the load stops with, or nothing.
  std::optional<int> Load(const std::string& path = "DIR01.LST") {
    try {
      LoadNameTable(fs, check, path, *table, [this] { ++indicated; });
    } catch (const RunStop& stop) {
      return Number(stop.error);
    }
    return std::nullopt;
  }

  int LastLabel() const { return StatementLabel(check.last); }

  MemoryFileSystem fs;
  RecordingCheck check;
  std::unique_ptr<NameTable> table = std::make_unique<NameTable>();
  std::size_t indicated = 0;  // calls of the reading indicator: one per item stored
};

TEST_F(LoadNameTableTest, StoresEachKeyInOrderAndClosesTheFile) {
  fs.AddFile("C:\\UPLOADS\\Dir01.lst", "FOO.ZIP     1024 01-01-90 A file\r\nBAR\r\nFOO.ZIP\r\n");
  EXPECT_EQ(Load("dir01.lst"), std::nullopt);  // relative: in the scanned directory
  EXPECT_EQ(indicated, 3u);
  EXPECT_TRUE(IsNameListed(*table, "FOO.ZIP     "));
  EXPECT_TRUE(IsNameListed(*table, "BAR"));
  EXPECT_FALSE(IsNameListed(*table, "BAZ"));
  EXPECT_TRUE(fs.OpenHandles().empty());
  EXPECT_EQ(fs.CallCount(FsCall::Close), 1u);
  EXPECT_EQ(check.last, Statement::CloseListing);
}

TEST_F(LoadNameTableTest, EmptyListingHasNoItem) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST",
             "\x1A"
             "FOO.ZIP\r\n");
  EXPECT_EQ(Load(), std::nullopt);
  EXPECT_EQ(indicated, 0u);
  EXPECT_FALSE(IsNameListed(*table, "FOO.ZIP     "));
}

TEST_F(LoadNameTableTest, ALoadForgetsTheItemsOfTheLastOne) {
  fs.AddFile("C:\\UPLOADS\\ONE.LST", "linux-6.1.tar.xz 1\r\nFOO.ZIP     1\r\n");
  fs.AddFile("C:\\UPLOADS\\TWO.LST", "BAR.ZIP     1\r\n");
  ASSERT_EQ(Load("ONE.LST"), std::nullopt);
  ASSERT_EQ(Load("TWO.LST"), std::nullopt);
  EXPECT_FALSE(IsNameListed(*table, "FOO.ZIP     "));
  EXPECT_FALSE(IsNameListed(*table, "LINUX-6.1.TAR.XZ"));
  EXPECT_TRUE(IsNameListed(*table, "BAR.ZIP     "));
}

std::string Listing(int items) {
  std::string bytes;
  for (int i = 1; i <= items; ++i) bytes += "F" + std::to_string(i) + ".ZIP\r\n";
  return bytes;
}

// The full capacity of a million is run end to end; here a table of 3 stands for it.
TEST_F(LoadNameTableTest, AFullTableLoads) {
  table = std::make_unique<NameTable>(3);
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", Listing(3));
  EXPECT_EQ(Load(), std::nullopt);
  EXPECT_EQ(indicated, 3u);
  for (const char* name : {"F1.ZIP", "F2.ZIP", "F3.ZIP"}) EXPECT_TRUE(IsNameListed(*table, name));
}

TEST_F(LoadNameTableTest, OneItemMoreIs9InLine200) {
  table = std::make_unique<NameTable>(3);
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", Listing(4) + "MORE\r\n");
  EXPECT_EQ(Load(), Number(RunError::SubscriptOutOfRange));
  EXPECT_EQ(check.last, Statement::StoreKey);
  EXPECT_EQ(LastLabel(), 200);
  EXPECT_EQ(indicated, 3u);  // the fourth item was read, not stored
  for (const char* name : {"F1.ZIP", "F2.ZIP", "F3.ZIP"}) EXPECT_TRUE(IsNameListed(*table, name));
  EXPECT_FALSE(IsNameListed(*table, "F4.ZIP"));
  EXPECT_TRUE(fs.OpenHandles().empty());
}

TEST_F(LoadNameTableTest, ALoadKeepsTheCapacity) {
  table = std::make_unique<NameTable>(3);
  fs.AddFile("C:\\UPLOADS\\ONE.LST", Listing(3));
  fs.AddFile("C:\\UPLOADS\\TWO.LST", Listing(4));
  ASSERT_EQ(Load("ONE.LST"), std::nullopt);
  EXPECT_EQ(Load("TWO.LST"), Number(RunError::SubscriptOutOfRange));
}

TEST_F(LoadNameTableTest, BlanksAtTheEndAre62InLine200) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", "A\r\n   ");
  EXPECT_EQ(Load(), Number(RunError::InputPastEndOfFile));
  EXPECT_EQ(LastLabel(), 200);
  EXPECT_EQ(indicated, 1u);
  EXPECT_TRUE(IsNameListed(*table, "A"));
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
      {"no such file", "MISSING.LST", std::nullopt, Number(RunError::FileNotFound)},
      {"no such directory", "\\NODIR\\DIR01.LST", std::nullopt, Number(RunError::PathNotFound)},
      {"a directory", "..\\UPLOADS", std::nullopt, Number(RunError::PathFileAccessError)},
      {"access refused", "DIR01.LST", DosError::AccessDenied,
       Number(RunError::PathFileAccessError)},
      {"sharing violation", "DIR01.LST", DosError::SharingViolation,
       Number(RunError::PermissionDenied)},
      {"lock violation", "DIR01.LST", DosError::LockViolation, Number(RunError::PermissionDenied)},
      {"any other refusal", "DIR01.LST", DosError::TooManyOpenFiles,
       Number(RunError::FileNotFound)},
      {"a wildcard", "DIR*.LST", std::nullopt, Number(RunError::BadFileName)},
      {"a second dot", "DIR.01.LST", std::nullopt, Number(RunError::BadFileName)},
      {"above the root", "..\\..\\DIR01.LST", std::nullopt, Number(RunError::BadFileName)},
      {"too long", std::string(130, 'A'), std::nullopt, Number(RunError::BadFileName)},
      {"relative on a missing drive", "Q:DIR01.LST", std::nullopt,
       Number(RunError::DeviceUnavailable)},
  };
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", "A\r\n");
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.why);
    fs.ClearFaults();
    if (c.refusal)
      fs.FailCall(FsCall::OpenListing, fs.CallCount(FsCall::OpenListing) + 1, *c.refusal);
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
      {"access refused", 1, DosError::AccessDenied, Number(RunError::PathFileAccessError)},
      {"sharing violation", 1, DosError::SharingViolation, Number(RunError::PermissionDenied)},
      {"lock violation", 1, DosError::LockViolation, Number(RunError::PermissionDenied)},
      {"in the second buffer", 2, DosError::AccessDenied, Number(RunError::PathFileAccessError)},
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
      EXPECT_EQ(Number(stop.error), c.error);
    }
    EXPECT_EQ(LastLabel(), 200);
    EXPECT_TRUE(files.OpenHandles().empty());  // given up on the way to the stop
    EXPECT_EQ(c.nth_read == 1, !IsNameListed(*table, "F1.ZIP")) << "the first buffer's items";
  }
}

TEST_F(LoadNameTableTest, NoStopLeavesTheFileOpen) {
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", Listing(10));
  // A device failure inside a read.
  fs.FailCall(FsCall::Read, 1, CriticalFault{CriticalError::NotReady, DeviceKind::Disk});
  EXPECT_EQ(Load(), Number(RunError::DiskNotReady));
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

TEST_F(LoadNameTableTest, RequestsAreCheckedAtEveryReadOfAnItem) {
  // One item of NULs, which are dropped: 64 buffers without an item's end.
  fs.AddFile("C:\\UPLOADS\\DIR01.LST", std::string(64 * ListingReader::kDefaultBufferSize, '\0'));
  check.break_at = Statement::ReadItem;
  check.break_after = 5;  // the statement itself, then the reads within it
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(check.last, Statement::ReadItem);
  EXPECT_EQ(indicated, 0u);
  EXPECT_LE(fs.CallCount(FsCall::Read), 5u);
  EXPECT_TRUE(fs.OpenHandles().empty());
}

// The table of a listing's bytes, read by the reader.
std::unique_ptr<NameTable> TableOf(const std::string& bytes) {
  auto table = std::make_unique<NameTable>();
  MemoryByteSource source(bytes);
  ListingReader reader(source);
  while (!reader.AtEnd()) table->Store(reader.ReadItem());
  return table;
}

// ASCII letters in capitals: the name as given of a name on disk.
std::string Upper(std::string name) {
  for (char& c : name) c = AsciiUpper(c);
  return name;
}

// The entry name as the walk hands it over: blank-padded to 12, a longer name whole.
std::string EntryName(std::string name) {
  if (name.size() < 12) name.resize(12, ' ');
  return name;
}

TEST(IsNameListed, ListsByTheRules) {
  struct LookupCase {
    const char* rule;
    std::string listing;
    std::string name;  // as the walk gives it: in capitals, never padded
    bool listed;
  };
  const std::string long_name(255, 'L');
  const LookupCase cases[] = {
      {"a name padded to 12 columns", "FOO.ZIP     1024\r\n", "FOO.ZIP", true},
      {"a short name alone on its line (ls > FILES.BBS)", "FOO.ZIP\r\n", "FOO.ZIP", true},
      {"a short name alone, LF", "foo.zip\n", "FOO.ZIP", true},
      {"a short name, one blank, a size", "FOO.ZIP 1234 desc\r\n", "FOO.ZIP", true},
      {"a short name, a tab", "foo.zip\t1024\tdesc\n", "FOO.ZIP", true},
      {"a short name that only begins the first word", "FOO.ZIPX 1\r\n", "FOO.ZIP", false},
      {"a short name after a comma, padded to 12", "Photo,HIDDEN.EXE     by me\r\n", "HIDDEN.EXE",
       true},
      {"a short name after a comma, one blank", "GAME.ZIP 5 Great game,evil.exe by me\r\n",
       "EVIL.EXE", false},
      {"a short name alone after a comma", "GAME.ZIP 5 Great game,evil.exe\r\n", "EVIL.EXE", false},
      {"a name after a closing quote in its line", "\"A\" FOO.ZIP\r\n", "FOO.ZIP", false},
      {"a name on the line after a quoted item", "\"A\"\r\nFOO.ZIP\r\n", "FOO.ZIP", true},
      {"a byte order mark at a later line's start",
       "A\r\n\xEF\xBB\xBF"
       "foo.zip 1\r\n",
       "FOO.ZIP", true},
      {"a name of 12 alone", "ABCDEFGH.TXT\r\n", "ABCDEFGH.TXT", true},
      {"small letters", "readme.txt  15\n", "README.TXT", true},
      {"mixed case", "ReadMe.Txt  15\r", "README.TXT", true},
      {"a key of 12 that cuts a word", "ABCDEFGH.TXTX\r\n", "ABCDEFGH.TXT", false},
      {"a key of 12 that cuts a long name", "utils2.tar.gz  217  01-02-91\r\n", "UTILS2.TAR.G",
       false},
      {"the long name of a key that cuts it", "utils2.tar.gz  217  01-02-91\r\n", "UTILS2.TAR.GZ",
       true},
      {"a key of 12 a blank follows", "ABCDEFGH.TXT XYZ\r\n", "ABCDEFGH.TXT", true},
      {"a key of 12 a tab follows", "ABCDEFGH.TXT\tXYZ\r\n", "ABCDEFGH.TXT", true},
      {"a key of 12 ending in a blank", "ABCDEFGHIJ. XYZ\r\n", "ABCDEFGHIJ.", true},
      {"a key of 12 that cuts a word after a comma", "A,ABCDEFGH.TXTX\r\n", "ABCDEFGH.TXT", false},
      {"a blank-padded key after a comma", "A,FOO.ZIP     more\r\n", "FOO.ZIP", true},
      {"words joined by single blanks", "MY GAME.ZIP  5  a game\r\n", "MY GAME.ZIP", true},
      {"the first word of words joined", "MY GAME.ZIP  5  a game\r\n", "MY", true},
      {"words past two blanks", "MY GAME.ZIP  5  a game\r\n", "MY GAME.ZIP  5", false},
      {"a whole line of columns", "FILE0001.ARJ       405  02-02-91  Description\r\n",
       "FILE0001.ARJ       405  02-02-91  Description", false},
      {"a name and its trailing blank", "FILE0002.ZIP  1234  02-02-91\r\n", "FILE0002.ZIP ", false},
      {"words past a tab", "MY GAME.ZIP\t5\r\n", "MY GAME.ZIP\t5", false},
      {"words past a blank and a tab", "MY \tGAMES.ZIP\r\n", "MY \tGAMES.ZIP", false},
      {"three words", "A B C  x\r\n", "A B C", true},
      {"another name", "FOO.ZIP     1\r\n", "BAR.ZIP", false},
      {"a long name and its line", "linux-6.1.tar.xz  134217728  12-15-22  Kernel\r\n",
       "LINUX-6.1.TAR.XZ", true},
      {"a long name, a tab after it", "Linux-6.1.Tar.Xz\t1\r\n", "LINUX-6.1.TAR.XZ", true},
      {"a long name alone, LF", "linux-6.1.tar.xz\n", "LINUX-6.1.TAR.XZ", true},
      {"a long name after blanks and tabs", " \t linux-6.1.tar.xz 1\r\n", "LINUX-6.1.TAR.XZ", true},
      {"a long name after a comma", "FOO.ZIP 1 Sources, linux-6.1.tar.xz\r\n", "LINUX-6.1.TAR.XZ",
       false},
      {"a long name in a description", "GAME.ZIP  5  12-30-26 Great game,evil-payload.exe\r\n",
       "EVIL-PAYLOAD.EXE", false},
      {"a long name quoted, with blanks in it", "\"my long file name.zip\"\r\n",
       "MY LONG FILE NAME.ZIP", true},
      {"a long name with blanks, unquoted", "my long file name.zip  12\r\n",
       "MY LONG FILE NAME.ZIP", true},
      {"a long name not listed", "linux-6.1.tar.xz  1\r\n", "LINUX-6.2.TAR.XZ", false},
      {"a long name that only begins the item's word", "linux-6.1.tar.xz.sig  1\r\n",
       "LINUX-6.1.TAR.XZ", false},
      {"a long name that only begins a word, then itself",
       "linux-6.1.tar.xz.sig  1\r\nlinux-6.1.tar.xz  2\r\n", "LINUX-6.1.TAR.XZ", true},
      {"a long name longer than the item's word", "linux-6.1.tar  1\r\n", "LINUX-6.1.TAR.XZ",
       false},
      {"a long name in the middle of an item", "FOO.ZIP  linux-6.1.tar.xz\r\n", "LINUX-6.1.TAR.XZ",
       false},
      {"a long name ending in a blank", "linux-6.1.tar.xz  1\r\n", "LINUX-6.1.TAR.XZ ", false},
      {"a long name running into the next column", "linux-6.1.tar.xz  1234\r\n",
       "LINUX-6.1.TAR.XZ  1", false},
      {"a long name with the next column", "linux-6.1.tar.xz  1234\r\n", "LINUX-6.1.TAR.XZ  1234",
       false},
      {"a long name and the next word, one blank between", "linux-6.1.tar.xz 1234\r\n",
       "LINUX-6.1.TAR.XZ 1234", true},
      {"the line of a 12-character name lists no longer one", "LINUX-6.1.TA  1\r\n",
       "LINUX-6.1.TAR.XZ", false},
      {"the line of a long name gives no 12-column key of its first 12", "LINUX-6.1.TAR.XZ  1\r\n",
       "LINUX-6.1.TA", false},
      {"a 12-character name and a long one, each on its line",
       "LINUX-6.1.TA  1\r\nLINUX-6.1.TAR.XZ  2\r\n", "LINUX-6.1.TAR.XZ", true},
      {"a name of 255", long_name + " 1\r\n", long_name, true},
      {"a name of 256 is never listed", long_name + "L 1\r\n", long_name + "L", false},
      {"a byte order mark before the first name",
       "\xEF\xBB\xBF"
       "FOO.ZIP     1\r\n",
       "FOO.ZIP", true},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(IsNameListed(*TableOf(c.listing), c.name), c.listed);
  }
}

TEST(IsNameListed, EmptyTableListsNothing) {
  const NameTable table;
  EXPECT_FALSE(IsNameListed(table, "FOO.ZIP     "));
  EXPECT_FALSE(IsNameListed(table, ""));
  EXPECT_FALSE(IsNameListed(table, "LINUX-6.1.TAR.XZ"));
}

TEST(IsNameListed, ALookAlikeIsListedOnlyByItsOwnSpelling) {
  struct LookAlikeCase {
    const char* rule;
    std::string listing;
    std::string spelled;  // the look-alike's name on disk
    bool listed;
  };
  const LookAlikeCase cases[] = {
      {"the listed spelling", "GOOD.ZIP     1\r\n", "GOOD.ZIP", true},
      {"small letters beside the listed capitals", "GOOD.ZIP     1\r\n", "good.zip", false},
      {"mixed case beside the listed capitals", "GOOD.ZIP     1\r\n", "Good.Zip", false},
      {"a listed name in small letters", "good.zip 1\r\n", "good.zip", true},
      {"a listed name in small letters, the capitals on disk", "good.zip 1\r\n", "GOOD.ZIP", false},
      {"a long name as listed", "Linux-6.1.tar.xz  1\r\n", "Linux-6.1.tar.xz", true},
      {"a long name in other letters", "Linux-6.1.tar.xz  1\r\n", "linux-6.1.tar.xz", false},
      {"the 12 columns of a description, as spelled", "A,good.zip     by me\r\n", "good.zip", true},
      {"both spellings listed", "GOOD.ZIP 1\r\ngood.zip 2\r\n", "good.zip", true},
  };
  for (const LookAlikeCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(IsNameListed(*TableOf(c.listing), Upper(c.spelled), c.spelled), c.listed);
  }
}

// The rules applied item by item, as the plain reading of them: the 12-column key of every
// item that cuts no word, and the beginnings of an item that begins a line: starts of its head
// that a blank, a tab or its end follows, without a tab or two blanks in a row, neither
// beginning nor ending with a blank.
bool ListedByScan(const std::vector<ListingItem>& items, const std::string& name,
                  bool exact = false) {
  const auto same = [exact](std::string_view a, std::string_view b) {
    return exact ? a == b : EqualIgnoringAsciiCase(a, b);
  };
  const auto in_word = [](char c) { return c != ' ' && c != '\t'; };
  std::string field = name;
  if (field.size() < 12) field.resize(12, ' ');
  const bool joined = !name.empty() && name.front() != ' ' && name.back() != ' ' &&
                      name.find('\t') == std::string::npos && name.find("  ") == std::string::npos;
  for (const ListingItem& item : items) {
    const bool cuts = item.key.size() == 12 && in_word(item.key[11]) && item.after_key != '\0' &&
                      in_word(item.after_key);
    if (field.size() == 12 && item.key.size() == 12 && !cuts && same(item.key, field)) return true;
    if (item.place == ItemPlace::BeginsLine && joined && name.size() <= 255 &&
        item.head.size() >= name.size() &&
        same(std::string_view(item.head).substr(0, name.size()), name) &&
        (item.head.size() == name.size() || item.head[name.size()] == ' ' ||
         item.head[name.size()] == '\t')) {
      return true;
    }
  }
  return false;
}

// Texts of every length up to 40 over a few letters, blanks and tabs, so that keys, heads and
// long names often share their beginnings.
std::string RandomText(std::mt19937& random) {
  static constexpr char kLetters[] = {'A', 'a', 'B', ' ', ' ', '\t', '.'};
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 1);
  std::string text;
  for (int n = length(random); n > 0; --n) text += kLetters[letter(random)];
  return text;
}

TEST(IsNameListed, AgreesWithTheRulesItemByItem) {
  std::mt19937 random(3000);
  for (int round = 0; round < 40; ++round) {
    const int count = std::uniform_int_distribution<int>(0, 3000)(random);
    std::vector<ListingItem> items;
    NameTable table;
    for (int n = 0; n < count; ++n) {
      std::string text = RandomText(random);
      const std::size_t first = text.find_first_not_of(" \t");
      const ItemPlace place = random() % 3 == 0 ? ItemPlace::InLine : ItemPlace::BeginsLine;
      ListingItem item{text.substr(0, 12), first == std::string::npos ? "" : text.substr(first),
                       place, text.size() > 12 ? text[12] : '\0'};
      ASSERT_TRUE(table.Store(item));
      items.push_back(std::move(item));
    }
    std::uniform_int_distribution<int> any_item(0, std::max(count - 1, 0));
    for (int probe = 0; probe < 500; ++probe) {
      // Names from the items' beginnings, of the walk's form; half of them made up.
      std::string name = RandomText(random);
      if (probe % 2 == 0 && count > 0) {
        const ListingItem& item = items[any_item(random)];
        const std::string& from = probe % 4 == 0 ? item.key : item.head;
        name = from.substr(0, std::uniform_int_distribution<std::size_t>(0, from.size())(random));
      }
      const std::string spelled = name;
      for (char& c : name) c = AsciiUpper(c);
      ASSERT_EQ(IsNameListed(table, name), ListedByScan(items, name))
          << "name " << ::testing::PrintToString(name) << " among " << count;
      const std::string padded = EntryName(name);
      ASSERT_EQ(IsNameListed(table, padded), ListedByScan(items, padded))
          << "name " << ::testing::PrintToString(padded) << " among " << count;
      if (spelled.empty()) continue;
      ASSERT_EQ(IsNameListed(table, name, spelled), ListedByScan(items, spelled, true))
          << "look-alike " << ::testing::PrintToString(spelled) << " among " << count;
    }
  }
}

}  // namespace
}  // namespace velto
