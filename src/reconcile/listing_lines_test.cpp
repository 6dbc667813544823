#include "reconcile/listing_lines.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using Lines = std::vector<std::string>;

struct DescriptionCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

const DescriptionCase kDescriptionCases[] = {
    {"plain CR LF lines", "Super Game 2.0\r\nby Someone\r\n", {"Super Game 2.0", "by Someone"}},
    {"LF and lone CR end lines too", "one\ntwo\rthree", {"one", "two", "three"}},
    {"empty lines at both ends dropped, inside kept",
     "\r\n  \r\none\r\n\r\ntwo\r\n\r\n \r\n",
     {"one", "", "two"}},
    {"trailing blanks dropped", "one   \r\n", {"one"}},
    {"a tab becomes a blank", "a\tb", {"a b"}},
    {"CSI colour sequences removed", "\x1b[1;31mRed\x1b[0m text", {"Red text"}},
    {"an OSC title sequence removed",
     "\x1b]0;owned\x07"
     "after",
     {"after"}},
    {"ESC and one byte removed",
     "a\x1b"
     "cb",
     {"ab"}},
    {"a cut sequence at the end", "text\x1b[12", {"text"}},
    {"other control bytes removed", std::string("a\x01\x07\x08\x7f", 5) + "b", {"ab"}},
    {"a NUL removed", std::string("a\0b", 3), {"ab"}},
    {"Ctrl-Z ends the text",
     "kept\r\n\x1a"
     "gone",
     {"kept"}},
    {"code page 437 bytes kept",
     "\xb0\xb1\xb2 \xc9\xcd\xbb \x9b",
     {"\xb0\xb1\xb2 \xc9\xcd\xbb \x9b"}},
    {"a comma and a double quote cannot start an item",
     "Game,EVIL.EXE \"quoted\"",
     {"Game;EVIL.EXE 'quoted'"}},
    {"lines cut at 45 characters", std::string(50, 'x'), {std::string(45, 'x')}},
    {"a cut line loses its trailing blanks",
     std::string(40, 'x') + "      yyy",
     {std::string(40, 'x')}},
    {"at most 10 lines",
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {"the 10 counted after leading empty lines",
     "\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11",
     {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {"nothing but blanks", " \r\n\t\r\n", {}},
    {"empty", "", {}},
};

TEST(DescriptionLines, KeepOnlyWhatTheListingCanShow) {
  for (const DescriptionCase& c : kDescriptionCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DescriptionLines(c.bytes), c.lines);
  }
}

TEST(DescriptionLines, NoControlByteSurvivesAnyInput) {
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  for (const std::string& line : DescriptionLines(every + every)) {
    EXPECT_LE(line.size(), kDescriptionWidth);
    for (const char c : line) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << int(c);
      EXPECT_NE(c, ',');
      EXPECT_NE(c, '"');
    }
  }
}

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
