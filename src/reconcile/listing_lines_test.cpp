#include "reconcile/listing_lines.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace velto {
namespace {

TEST(UnholdableName, NamesWhatTheReaderWouldNotGiveBack) {
  for (const std::string_view name :
       {"GAME.ZIP", "linux-6.1.tar.xz", "R\xc3\xa9sum\xc3\xa9.doc", "'quote'.txt"}) {
    EXPECT_EQ(UnholdableName(name), "") << name;
  }
  EXPECT_EQ(UnholdableName("a,b.zip"), "a comma");
  EXPECT_EQ(UnholdableName("\"a\".zip"), "a double quote");
  EXPECT_EQ(UnholdableName(" lead.zip"), "a leading blank");
  EXPECT_EQ(UnholdableName("trail.zip "), "a trailing blank");
  // Its line would list the name up to the blank as well.
  EXPECT_EQ(UnholdableName("my file.zip"), "a blank");
  EXPECT_EQ(UnholdableName("setup.exe v2"), "a blank");
  EXPECT_EQ(UnholdableName("\xEF\xBB\xBF"
                           "bom.zip"),
            "a byte order mark at its start");
  EXPECT_EQ(UnholdableName("tab\t.zip"), "a control character");
  EXPECT_EQ(UnholdableName("line\n.zip"), "a control character");
  EXPECT_EQ(UnholdableName("c1\xc2\x9b.zip"), "a control character");
  EXPECT_EQ(UnholdableName("esc\x1b[2J.zip"), "a control character");
}

TEST(ListingLines, FollowTheListingsLayout) {
  const EntryDate date{3, 5, 1990};
  EXPECT_EQ(ListingLines({"FOO.ZIP", 1234, date}, {}, "\r\n"),
            "FOO.ZIP           1234  03-05-90\r\n");
  EXPECT_EQ(ListingLines({"foo.zip", 1234, date}, {"A game", "", "by me"}, "\n"),
            "foo.zip           1234  03-05-90  A game\n" + std::string(32, ' ') + "|\n" +
                std::string(32, ' ') + "| by me\n");
  // A longer name whole, a wider size whole, the year 2000 as 00.
  EXPECT_EQ(ListingLines({"linux-6.1.tar.xz", 134217728, {12, 15, 2000}}, {}, "\n"),
            "linux-6.1.tar.xz 134217728  12-15-00\n");
  EXPECT_EQ(ListingLines({"BIG.ISO", 12345678901, date}, {}, "\n"),
            "BIG.ISO      12345678901  03-05-90\n");
  // A name in UTF-8 by its characters, as the report pads it; Latin-1 bytes by bytes.
  EXPECT_EQ(ListingLines({"\u043F\u0440\u0438\u0432\u0435\u0442.zip", 1234, date}, {}, "\n"),
            "\u043F\u0440\u0438\u0432\u0435\u0442.zip        1234  03-05-90\n");
  EXPECT_EQ(ListingLines({"caf\xE9.zip", 1234, date}, {}, "\n"),
            "caf\xE9.zip          1234  03-05-90\n");
}

TEST(ListingLineEnd, IsTheFirstLinesEnd) {
  EXPECT_EQ(ListingLineEnd("A.ZIP 1\r\nB.ZIP 2\n"), "\r\n");
  EXPECT_EQ(ListingLineEnd("A.ZIP 1\nB.ZIP 2\r\n"), "\n");
  EXPECT_EQ(ListingLineEnd("A.ZIP 1\rB.ZIP"), "\n");
  EXPECT_EQ(ListingLineEnd("no end"), "\n");
  EXPECT_EQ(ListingLineEnd(""), "\n");
}

TEST(NamesWithLines, TakesEachWholeLinesNameButNoTornLast) {
  using Names = std::unordered_set<std::string>;
  const struct {
    std::string_view text;
    Names names;
  } cases[] = {
      {"A.ZIP   1  01-01-90\r\n", {"A.ZIP"}},
      {"A.ZIP   1\n | more\n\tmore\n|more\nB.ZIP 2\rC.ZIP\n", {"A.ZIP", "B.ZIP", "C.ZIP"}},
      {"A.ZIP   1\nUP01928.TXT       ", {"A.ZIP"}},  // the last line torn
      {"UP01928.TXT", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesWithLines(c.text), c.names) << c.text;
}

TEST(NamedAsArchive, GoesByTheEnding) {
  for (const std::string_view name : {"A.ZIP", "a.zip", "x.tar.gz", "b.7z", "C.LZH", "d.Rar"}) {
    EXPECT_TRUE(NamedAsArchive(name)) << name;
  }
  for (const std::string_view name : {"README.TXT", "ZIP", "a.zipx", "", "GAME.EXE"}) {
    EXPECT_FALSE(NamedAsArchive(name)) << name;
  }
}

}  // namespace
}  // namespace velto
