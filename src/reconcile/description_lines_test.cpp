#include "reconcile/description_lines.h"

#include <gtest/gtest.h>

#include "platform/dos_names.h"

namespace velto {
namespace {

using Lines = std::vector<std::string>;

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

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
    // C1 controls written in UTF-8, and the bytes 128 to 159 alone.
    {"C1 controls in UTF-8 removed (PAD, NEL, a lone ST)",
     "a\xc2\x80"
     "b\xc2\x85"
     "c\xc2\x9c"
     "d",
     {"abcd"}},
    {"a CSI in UTF-8 removed whole",
     "\xc2\x9b"
     "1;31mRed\xc2\x9b"
     "0m text\xc2\x9b"
     "2J",
     {"Red text"}},
    {"an OSC in UTF-8 removed up to BEL",
     "\xc2\x9d"
     "0;owned\x07"
     "after",
     {"after"}},
    {"an OSC in UTF-8 removed up to ST in UTF-8",
     "\xc2\x9d"
     "8;;http://evil/\xc2\x9c"
     "link",
     {"link"}},
    {"DCS, SOS, PM and APC in UTF-8 removed with their payload",
     "a\xc2\x90"
     "$qm\x1b\\b\xc2\x98"
     "sos\xc2\x9c"
     "c\xc2\x9e"
     "pm\x07"
     "d\xc2\x9f"
     "apc\x1b\\e",
     {"abcde"}},
    {"lone bytes 128 to 159 are code page 437 letters",
     "\x80\x85\x90\x9b\x9c\x9d\x9f 5\x9b off",
     {"\x80\x85\x90\x9b\x9c\x9d\x9f 5\x9b off"}},
    {"UTF-8 letters whose bytes run through 128 to 159 kept",
     "\xc3\x80 \xc3\x9f \xe2\x94\x80\xe2\x94\x9b \xc2\xa9",
     {"\xc3\x80 \xc3\x9f \xe2\x94\x80\xe2\x94\x9b \xc2\xa9"}},
    {"a lone C2 is a letter, the pair after it a control",
     "\xc2\xc2\x9b"
     "1m!",
     {"\xc2!"}},
    {"a C2 and a byte 128 to 159 that meet once a control between them is gone are dropped",
     "a\xc2\x01\x9b"
     "b\xc2\x1b[m\x85"
     "c",
     {"abc"}},
    // ESC strings and designations.
    {"DCS, SOS, PM and APC removed with their payload",
     "a\x1bP1$r0m\x1b\\b\x1bXsos\x07"
     "c\x1b^pm\xc2\x9c"
     "d\x1b_apc\x1b\\e",
     {"abcde"}},
    {"an ESC inside a string does not end it",
     "\x1b]0;a\x1b[b\x07"
     "after",
     {"after"}},
    {"character set designations removed whole",
     "\x1b(0lqqk\x1b(B \x1b)0\x1b*<\x1b$(Aok\x1b%G\x1b#8",
     {"lqqk ok"}},
    {"ESC before a byte of no sequence removed alone",
     "a\x1b\xc9\xcd"
     "b\x1b\x7f"
     "c",
     {"a\xc9\xcd"
      "bc"}},
    // Sequences the text ends inside.
    {"a designation cut by the end", "text\x1b(", {"text"}},
    {"a CSI in UTF-8 cut by the end",
     "text\xc2\x9b"
     "12",
     {"text"}},
    {"a C2 at the very end is a letter", "text\xc2", {"text\xc2"}},
    {"an unterminated DCS runs to the end, line ends included",
     "kept\r\n\x1bPpayload\r\nmore\r\n",
     {"kept"}},
    {"an unterminated APC in UTF-8 runs to the end",
     "kept\r\nto\xc2\x9f"
     "apc\r\nmore",
     {"kept", "to"}},
    {"a Ctrl-Z ends the text inside a string too",
     "kept\x1b]0;t\x1a\x07"
     "gone",
     {"kept"}},
    // The cut at 45 characters.
    {"a UTF-8 line cut at 45 code points", Repeat("\xc3\xa9", 50), {Repeat("\xc3\xa9", 45)}},
    {"the cut after a three-byte character",
     std::string(44, 'x') + "\xe2\x82\xac" + "yy",
     {std::string(44, 'x') + "\xe2\x82\xac"}},
    {"the cut after a four-byte character",
     std::string(44, 'x') + "\xf0\x9f\x98\x80" + "z",
     {std::string(44, 'x') + "\xf0\x9f\x98\x80"}},
    {"a UTF-8 line of 45 characters whole",
     Repeat("\xe2\x94\x80", 45),
     {Repeat("\xe2\x94\x80", 45)}},
    {"a code page 437 line cut at 45 bytes", std::string(50, '\xb0'), {std::string(45, '\xb0')}},
    {"UTF-8 and a lone high byte: code page 437, cut at 45 bytes",
     Repeat("\xc3\xa9", 30) + "\r\ncaf\x82",
     {Repeat("\xc3\xa9", 22) + "\xc3", "caf\x82"}},
    {"bytes inside a removed string do not make the text code page 437",
     "\x1b]0;\xff\x07" + Repeat("\xc3\xa9", 50),
     {Repeat("\xc3\xa9", 45)}},
    {"a cut UTF-8 line loses its trailing blanks",
     Repeat("\xc3\xa9", 40) + "      yyy",
     {Repeat("\xc3\xa9", 40)}},
};

TEST(DescriptionLines, KeepOnlyWhatTheListingCanShow) {
  for (const DescriptionCase& c : kDescriptionCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DescriptionLines(c.bytes), c.lines);
  }
}

// What every description line keeps to, whatever the input: no C0 control, no C1 control in
// UTF-8, no comma or double quote, at most 45 characters (code points when all is UTF-8).
void ExpectShowable(const Lines& lines, std::string_view input) {
  bool utf8 = true;
  for (const std::string& line : lines) utf8 = utf8 && IsValidUtf8(line);
  for (const std::string& line : lines) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
      const auto c = static_cast<unsigned char>(line[at]);
      if (!utf8 || (c & 0xC0) != 0x80) ++width;
      EXPECT_FALSE(c < 0x20 || c == 0x7f) << int(c) << " from " << testing::PrintToString(input);
      EXPECT_NE(c, ',');
      EXPECT_NE(c, '"');
      if (at + 1 < line.size()) {
        const auto next = static_cast<unsigned char>(line[at + 1]);
        EXPECT_FALSE(c == 0xC2 && next >= 0x80 && next <= 0x9F)
            << "C1 control from " << testing::PrintToString(input);
      }
    }
    EXPECT_LE(width, kDescriptionWidth);
  }
}

TEST(DescriptionLines, NoControlByteSurvivesAnyInput) {
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  ExpectShowable(DescriptionLines(every + every), every + every);
  // Every pair of bytes, between letters and after a C2 that stays.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first), static_cast<char>(second)};
      for (const std::string& input : {"a" + pair + "b", "\xc2\xc2" + pair + "\x9b\x85"}) {
        ExpectShowable(DescriptionLines(input), input);
      }
    }
  }
}

}  // namespace
}  // namespace velto
