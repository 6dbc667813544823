#include "reconcile/missing_files.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using Names = std::vector<std::string>;

// The section's body for `listing` read by the listing's reader, `chunk` bytes at a time.
Names SectionOf(const std::string& listing, const WalkedFiles& walked, std::size_t chunk = 4096) {
  MemoryByteSource source(listing, chunk);
  ListingReader reader(source, 16);
  return MissingSection(reader, walked);
}

TEST(MissingSection, TakesTheLinesThatBeginAnEntry) {
  const std::string listing =
      "\xEF\xBB\xBF"
      "ARCMASTR.ZIP   45123  03-12-90  Archive manager\r\n"
      "                                | needs DOS 3.0\r\n"
      "|continued\r\n"
      "\tcontinued\r\n"
      "\r\n"
      "ZMODEM.DOC     8192  04-02-90  LF alone\n"
      "OLD.ARC\rNEXT.ZIP    12a  x\r\n"
      "\"with blank.zip\" 77 01-02-91 quoted\r\n"
      "\xEF\xBB\xBF"
      "a,b\r\n"
      "\x1aGONE.ZIP     1\r\n";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}}) {
    EXPECT_EQ(SectionOf(listing, {}, chunk),
              (Names{"ARCMASTR.ZIP  line 1", "ZMODEM.DOC    line 6", "OLD.ARC       line 7",
                     "NEXT.ZIP      line 8", "with blank.zip  line 9", "a             line 10"}))
        << "chunk " << chunk;
  }
  const WalkedFiles walked = {{"ARCMASTR.ZIP", {{"", 1}}},   {"ZMODEM.DOC", {{"", 2}}},
                              {"OLD.ARC", {{"", 3}}},        {"NEXT.ZIP", {{"", 4}}},
                              {"WITH BLANK.ZIP", {{"", 5}}}, {"A", {{"", 6}}}};
  EXPECT_EQ(SectionOf(listing, walked),
            (Names{"ARCMASTR.ZIP  line 1  size 45123 -> 1", "ZMODEM.DOC    line 6  size 8192 -> 2",
                   "with blank.zip  line 9  size 77 -> 5"}))
      << "12a is no whole number; OLD.ARC and a have no size column";
}

// What the first load lists, the section lists: every byte order mark at a line's start is
// passed over, NUL bytes are no bytes of a name, and a quoted item's line ends count as lines.
TEST(MissingSection, ReadsTheListingAsTheLoadDoes) {
  const std::string listing(
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "FOO.ZIP 3\r\nA.Z\0IP 1\r\n\"TWO\r\nLINES.ZIP\" 5\r\nLAST.ZIP 9\r\n",
      59);
  const WalkedFiles walked = {{"FOO.ZIP", {{"", 3}}}, {"A.ZIP", {{"", 1}}}};
  EXPECT_EQ(SectionOf(listing, walked), (Names{"TWO??LINES.ZIP  line 3", "LAST.ZIP      line 5"}));
}

TEST(MissingSection, NamesTheGoneAndTheChangedInListingOrder) {
  const std::string listing =
      "ARCMASTR.ZIP   45123  03-12-90  Same size\r\n"
      "RBBSUTIL.ZIP   12345  05-01-90  Gone\r\n"
      "QMODEM.ZIP    301234  01-15-90  Replaced\r\n"
      "NOSIZE.ZIP    no size column\r\n"
      "linux-6.1.tar.xz  134217728  12-15-22  Long\r\n"
      "a-very-long-upload-name.zip 5\r\n"
      "short.zip 3 one blank\r\n"
      "alone.txt\r\n";
  const WalkedFiles walked = {
      {"ARCMASTR.ZIP", {{"", 45123}}}, {"QMODEM.ZIP", {{"", 666}}},
      {"NOSIZE.ZIP", {{"", 1}}},       {"LINUX-6.1.TAR.XZ", {{"", 134217728}}},
      {"SHORT.ZIP", {{"", 3}}},        {"ALONE.TXT", {{"", 9}}}};
  EXPECT_EQ(SectionOf(listing, walked),
            (Names{"RBBSUTIL.ZIP  line 2", "QMODEM.ZIP    line 3  size 301234 -> 666",
                   "a-very-long-upload-name.zip  line 6"}));
  EXPECT_EQ(SectionOf("ARCMASTR.ZIP   45123\r\n", walked), Names{"Nothing Missing"});
  EXPECT_EQ(SectionOf("", {}), Names{"Nothing Missing"});
}

// Control bytes of a listed name are shown as "?", as the first section shows them.
TEST(MissingSection, ShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ(SectionOf("EVIL\x1b[2J.ZIP 1\r\nC1\xc2\x9bX.ZIP\r\n", {}),
            (Names{"EVIL?[2J.ZIP  line 1", "C1?X.ZIP      line 2"}));
}

// A size column is a whole number followed by a date (MM-DD-YY, MM/DD/YY, MM-DD-YYYY or
// DD-MMM-YY), the date ended by a blank, a tab or the item's end.
TEST(SizeColumn, IsAWholeNumberFollowedByADate) {
  struct Case {
    std::string_view rest;
    std::optional<std::uint64_t> size;
  };
  for (const Case& c : {Case{" 1234 01-02-91", 1234},
                        Case{"\t1234\t01/02/91\tx", 1234},
                        Case{"  1234  05-15-1990 desc", 1234},
                        Case{" 1234  15-May-90  desc", 1234},
                        Case{" 1234 31-DEC-99", 1234},
                        Case{" 0 12-31-99", 0},
                        Case{" 1234", std::nullopt},
                        Case{" 1234 desc", std::nullopt},
                        Case{" 80386 processor manual", std::nullopt},
                        Case{" 1,234 01-02-91", std::nullopt},
                        Case{" 12a 01-02-91", std::nullopt},
                        Case{"1234 01-02-91", std::nullopt},
                        Case{" 1234 13-02-91", std::nullopt},
                        Case{" 1234 01-32-91", std::nullopt},
                        Case{" 1234 1-02-91", std::nullopt},
                        Case{" 1234 01-02-9", std::nullopt},
                        Case{" 1234 01-02-91x", std::nullopt},
                        Case{" 1234 01-02/91", std::nullopt},
                        Case{" 1234 01-02-991", std::nullopt},
                        Case{" 1234 01/02/1991", std::nullopt},
                        Case{" 1234 15-Mai-90", std::nullopt},
                        Case{" 1234 01-02-91,", std::nullopt},
                        Case{" ", std::nullopt},
                        Case{"", std::nullopt},
                        Case{" 12345678901234567890 01-02-91", std::nullopt}}) {
    EXPECT_EQ(SizeColumn(c.rest, TextEnd::EndsNumber), c.size) << c.rest;
  }
  EXPECT_EQ(SizeColumn(" 1234 01-02-91", TextEnd::MayGoOn), std::nullopt)
      << "cut, or ended by a comma";
  EXPECT_EQ(SizeColumn(" 1234 01-02-91 ", TextEnd::MayGoOn), 1234u);
  // "1,234" and a description that begins with a number are no size column: such a line is
  // not judged by size.
  const WalkedFiles walked = {{"FOO.ZIP", {{"", 1234}}}, {"386.DOC", {{"", 2}}}};
  for (const std::string listing :
       {"FOO.ZIP 1,234\r\n", "FOO.ZIP 1,234", "\"FOO.ZIP\" 1,234\r\n", "\"FOO.ZIP\",1\r\n",
        "FOO.ZIP 12\r\n", "FOO.ZIP 12 01-02-91,x\r\n", "386.doc      80386 processor manual\r\n",
        "\"FOO.ZIP\" 12\r\n"}) {
    EXPECT_EQ(SectionOf(listing, walked), Names{"Nothing Missing"}) << listing;
  }
  EXPECT_EQ(
      SectionOf("FOO.ZIP 12 01-02-91\r\n\"FOO.ZIP\" 12 01-02-91\r\n", walked),
      (Names{"FOO.ZIP       line 1  size 12 -> 1234", "FOO.ZIP       line 2  size 12 -> 1234"}));
}

// A line stands for the longest of its beginnings that is a file, else for the file its key
// lists when that cuts no word; when none is, it is missing under its first word.
TEST(MissingSection, JudgesTheFileTheLineDescribes) {
  struct Case {
    const char* why;
    std::string listing;
    WalkedFiles walked;
    Names body;
  };
  const std::string utils = "utils2.tar.gz  217  01-02-91  Utilities\r\n";
  const std::string game = "MY GAME.ZIP  5  01-02-91  a game\r\n";
  const Case cases[] = {
      {"a key that cuts a word lists no file: the long name is gone",
       utils,
       {{"UTILS2.TAR.G", {{"", 5}}}},
       {"utils2.tar.gz  line 1"}},
      {"a key that cuts a word: the long name is the file judged",
       utils,
       {{"UTILS2.TAR.G", {{"", 5}}}, {"UTILS2.TAR.GZ", {{"", 217}}}},
       {"Nothing Missing"}},
      {"a key that cuts a word: the long name changed",
       utils,
       {{"UTILS2.TAR.G", {{"", 217}}}, {"UTILS2.TAR.GZ", {{"", 9}}}},
       {"utils2.tar.gz  line 1  size 217 -> 9"}},
      {"a blank-padded key lists as before",
       "FOO.ZIP     12  01-02-91\r\n",
       {{"FOO.ZIP", {{"", 3}}}},
       {"FOO.ZIP       line 1  size 12 -> 3"}},
      {"words joined by a blank: the file the line describes",
       game,
       {{"MY GAME.ZIP", {{"", 5}}}},
       {"Nothing Missing"}},
      {"words joined by a blank, changed: named as the line lists it",
       game,
       {{"MY GAME.ZIP", {{"", 7}}}},
       {"MY GAME.ZIP   line 1  size 5 -> 7"}},
      {"words joined by a blank, gone: named by the first word",
       game,
       {},
       {"MY            line 1"}},
      {"no name with two blanks in it",
       game,
       {{"MY GAME.ZIP  5", {{"", 5}}}},
       {"MY            line 1"}},
      {"no name with a trailing blank",
       "FILE0002.ZIP  1234  02-02-91\r\n",
       {{"FILE0002.ZIP ", {{"", 1234}}}},
       {"FILE0002.ZIP  line 1"}},
      {"no name of the whole line",
       "FILE0001.ARJ       405  02-02-91  Description\r\n",
       {{"FILE0001.ARJ       405  02-02-91  DESCRIPTION", {{"", 405}}}},
       {"FILE0001.ARJ  line 1"}},
      {"the longest beginning that is a file",
       "A B C  9  01-02-91\r\n",
       {{"A", {{"", 1}}}, {"A B C", {{"", 9}}}},
       {"Nothing Missing"}},
      {"rules and banners name no file",
       "***\r\n=====\r\n---- New files ----\r\n*** **\r\n\"***\"\r\n\xCD\xCD\xCD\xCD\r\n",
       {},
       {"Nothing Missing"}},
      {"a digit or a letter names a file",
       "1\r\n-a-\r\n**9**\r\n",
       {},
       {"1             line 1", "-a-           line 2", "**9**         line 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(SectionOf(c.listing, c.walked), c.body);
  }
}

// A look-alike is listed only by its own spelling: GOOD.ZIP's line does not answer good.zip.
TEST(MissingSection, ALookAlikeAnswersOnlyTheLineOfItsSpelling) {
  const std::string listing =
      "GOOD.ZIP         1  12-30-26  Listed\r\n"
      "Good.Zip         1  12-30-26  Also listed\r\n";
  const WalkedFiles only_lower = {{"GOOD.ZIP", {{"good.zip", 1}, {"Good.Zip", 1}}}};
  EXPECT_EQ(SectionOf(listing, only_lower), Names{"GOOD.ZIP      line 1"});
  const WalkedFiles no_look_alike = {{"GOOD.ZIP", {{"", 1}}}};
  EXPECT_EQ(SectionOf(listing, no_look_alike), Names{"Nothing Missing"});
}

TEST(MissingSectionLines, StandBetweenTheTitleAndTheRules) {
  const Names lines = MissingSectionLines({"Nothing Missing"});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "The Following Files In The RBBS Directory Listing But Not In The Dos Directory");
  EXPECT_EQ(lines[0].size(), 78u);
  EXPECT_EQ(lines[1], std::string(80, '-'));
  EXPECT_EQ(lines[2], "Nothing Missing");
  EXPECT_EQ(lines[3], std::string(80, '-'));
}

}  // namespace
}  // namespace velto
