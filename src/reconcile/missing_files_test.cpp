#include "reconcile/missing_files.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using Names = std::vector<std::string>;

TEST(ListedLines, TakeTheLinesThatBeginAnEntry) {
  const std::string listing =
      "\xEF\xBB\xBF"
      "ARCMASTR.ZIP   45123  03-12-90  Archive manager\r\n"
      "                                | needs DOS 3.0\r\n"
      "|continued\r\n"
      "\tcontinued\r\n"
      "\r\n"
      "ZMODEM.DOC     8192  04-02-90  LF alone\n"
      "OLD.ARC\rNEXT.ZIP    12a  x\r\n"
      "\"with blank.zip\" 77 quoted\r\n"
      "\xEF\xBB\xBF"
      "a,b\r\n"
      "\x1aGONE.ZIP     1\r\n";
  const std::vector<ListedLine> lines = ListedLines(listing);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].name, "ARCMASTR.ZIP");
  EXPECT_EQ(lines[0].line, 1u);
  EXPECT_EQ(lines[0].size, 45123u);
  EXPECT_EQ(lines[0].item.key, "ARCMASTR.ZIP");
  EXPECT_EQ(lines[1].name, "ZMODEM.DOC");
  EXPECT_EQ(lines[1].line, 6u);
  EXPECT_EQ(lines[1].size, 8192u);
  EXPECT_EQ(lines[2].name, "OLD.ARC");
  EXPECT_EQ(lines[2].line, 7u);
  EXPECT_EQ(lines[2].size, std::nullopt);
  EXPECT_EQ(lines[3].name, "NEXT.ZIP");
  EXPECT_EQ(lines[3].line, 8u);
  EXPECT_EQ(lines[3].size, std::nullopt) << "12a is no whole number";
  EXPECT_EQ(lines[4].name, "with blank.zip");
  EXPECT_EQ(lines[4].size, 77u);
  EXPECT_EQ(lines[4].item.head, "with blank.zip");
  EXPECT_EQ(lines[5].name, "a") << "a byte order mark at a line's start is no byte";
  EXPECT_EQ(lines[5].line, 10u);
  EXPECT_EQ(lines[5].item.head, "a");
}

TEST(MissingSection, NamesTheGoneAndTheChangedInListingOrder) {
  const std::vector<ListedLine> listed = ListedLines(
      "ARCMASTR.ZIP   45123  03-12-90  Same size\r\n"
      "RBBSUTIL.ZIP   12345  05-01-90  Gone\r\n"
      "QMODEM.ZIP    301234  01-15-90  Replaced\r\n"
      "NOSIZE.ZIP    no size column\r\n"
      "linux-6.1.tar.xz  134217728  12-15-22  Long\r\n"
      "a-very-long-upload-name.zip 5\r\n"
      "short.zip 3 one blank\r\n"
      "alone.txt\r\n");
  const WalkedFiles walked = {
      {"ARCMASTR.ZIP", {{"", 45123}}}, {"QMODEM.ZIP", {{"", 666}}},
      {"NOSIZE.ZIP", {{"", 1}}},       {"LINUX-6.1.TAR.XZ", {{"", 134217728}}},
      {"SHORT.ZIP", {{"", 3}}},        {"ALONE.TXT", {{"", 9}}}};
  EXPECT_EQ(MissingSection(listed, walked),
            (Names{"RBBSUTIL.ZIP  line 2", "QMODEM.ZIP    line 3  size 301234 -> 666",
                   "a-very-long-upload-name.zip  line 6"}));
  EXPECT_EQ(MissingSection(ListedLines("ARCMASTR.ZIP   45123\r\n"), walked),
            Names{"Nothing Missing"});
  EXPECT_EQ(MissingSection({}, {}), Names{"Nothing Missing"});
}

// A look-alike is listed only by its own spelling: GOOD.ZIP's line does not answer good.zip.
TEST(MissingSection, ALookAlikeAnswersOnlyTheLineOfItsSpelling) {
  const std::vector<ListedLine> listed = ListedLines(
      "GOOD.ZIP         1  12-30-26  Listed\r\n"
      "Good.Zip         1  12-30-26  Also listed\r\n");
  const WalkedFiles only_lower = {{"GOOD.ZIP", {{"good.zip", 1}, {"Good.Zip", 1}}}};
  EXPECT_EQ(MissingSection(listed, only_lower), Names{"GOOD.ZIP      line 1"});
  const WalkedFiles no_look_alike = {{"GOOD.ZIP", {{"", 1}}}};
  EXPECT_EQ(MissingSection(listed, no_look_alike), Names{"Nothing Missing"});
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
