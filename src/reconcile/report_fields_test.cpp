#include "reconcile/report_fields.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "reconcile/report_fields_testing.h"

namespace velto {
namespace {

// The hour through the rule, and the time as the entry line then shows it.
TEST(AmPmRuleTest, NoonsHourIsTheAfternoons) {
  struct Case {
    EntryTime time;
    int expected_hour;
    char expected_suffix;
    const char* shown;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0, 'a', "00:00a  "},     {{0, 59, 58}, 0, 'a', "00:59a  "},
      {{11, 59, 0}, 11, 'a', "11:59a  "},  {{12, 0, 0}, 12, 'p', "12:00p  "},
      {{12, 59, 58}, 12, 'p', "12:59p  "}, {{13, 0, 0}, 1, 'p', "01:00p  "},
      {{14, 7, 32}, 2, 'p', "02:07p  "},   {{23, 59, 58}, 11, 'p', "11:59p  "},
      {{31, 0, 0}, 19, 'p', "19:00p  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const ReportHour hour = AmPmRule(c.time.hour);
    EXPECT_EQ(hour.hour, c.expected_hour);
    EXPECT_EQ(hour.suffix, c.expected_suffix);
    EXPECT_EQ(TimeField(c.time), c.shown);
  }
}

TEST(NameFieldTest, BlanksToTwelveColumnsALongerNameWhole) {
  EXPECT_EQ(NameField("A.B"), "A.B         ");
  EXPECT_EQ(NameField("README"), "README      ");
  EXPECT_EQ(NameField("ABCDEFGH.TXT"), "ABCDEFGH.TXT");
  EXPECT_EQ(NameField("A LONG NAME.TEXT"), "A LONG NAME.TEXT");
  EXPECT_EQ(NameField(""), std::string(12, ' '));
}

// Every length up to the 12 columns and just past them: each character in its column, blanks
// behind, none of the name lost or doubled where its copies meet.
TEST(NameFieldTest, EveryShortLengthAndThoseJustPastTwelve) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t length = 0; length <= 20; ++length) {
    SCOPED_TRACE(length);
    const std::string name = letters.substr(0, length);
    const std::string field = NameField(name);
    EXPECT_EQ(field, length < 12 ? name + std::string(12 - length, ' ') : name);
    EXPECT_EQ(EntryLine({name, 5, {3, 5, 1990}, {14, 7, 32}}),
              field + "           5  03/05/90  02:07p  ");
  }
}

// A name in valid UTF-8 takes a column per character, so its size stands in the column of
// every other name's; a name that is no UTF-8 takes a column per byte.
TEST(NameFieldTest, ValidUtf8CountsCharactersAnyOtherNameBytes) {
  const struct {
    const char* name;
    std::size_t blanks;  // behind the name
  } cases[] = {
      {"\u041F\u0420\u0418\u0412\u0415\u0422.ZIP", 2},  // ПРИВЕТ.ZIP: 10 characters, 16 bytes
      {"R\u00C9SUM\u00C9.DOC", 2},                      // RÉSUMÉ.DOC: 10 and 12
      {"\u00C9T\u00C9", 9},                             // ÉTÉ: 3 and 5
      {"\u041F\u0420\u0418\u0412\u0415\u0422\u041F\u0420\u0418.ZIP", 0},  // 13 characters
      {"\u041F\u0420\u0418\u0412\u0415\u0422\u041F\u0420.ZIP", 0},        // 12 exactly
      {"\xF0\x9F\x98\x80.ZIP", 7},  // one character beyond the BMP
      {"R\xC9SUM\xC9.DOC", 2},      // Latin-1 bytes: 10 bytes
      {"CAF\xC9", 8},               // 4 bytes
      {"\xC3", 11},                 // a sequence cut short: a byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string field = NameField(c.name);
    EXPECT_EQ(field, c.name + std::string(c.blanks, ' '));
    EXPECT_EQ(EntryLine({c.name, 5, {3, 5, 1990}, {14, 7, 32}}),
              field + "           5  03/05/90  02:07p  ");
    EXPECT_LE(field.size() + 32, EntryLineRoom({c.name, 5, {3, 5, 1990}, {14, 7, 32}}));
  }
}

TEST(ReportNameTest, ALookAlikeAsSpelledEveryOtherNameAsGiven) {
  std::string shown;
  EXPECT_EQ(ReportName("GOOD.ZIP", "", shown), "GOOD.ZIP");
  EXPECT_EQ(ReportName("GOOD.ZIP", "good.zip", shown), "good.zip");
  EXPECT_EQ(ReportName("CTL?.ZIP", "ctl\x01.zip", shown), "ctl?.zip");
}

TEST(EntryLineTest, FortyFourColumnsOfNameSizeDateAndTime) {
  const std::string line = EntryLine({"BAR.ZIP", 5, {3, 5, 1990}, {14, 7, 32}});
  EXPECT_EQ(line, "BAR.ZIP                5  03/05/90  02:07p  ");
  EXPECT_EQ(line.size(), 44u);
  EXPECT_EQ(EntryLine({"A LONG NAME.TEXT", 12345678901, {1, 1, 2000}, {0, 0, 0}}),
            "A LONG NAME.TEXT  12345678901  01/01/00  00:00a  ");
}

// Each field at its edges in whole lines: the name's columns, sizes of 9, 10, 11 and 20
// digits, the hours about noon and midnight and those a time word holds beyond 23, the years.
TEST(EntryLineTest, EachFieldAtItsEdges) {
  struct Case {
    const char* name;
    std::uint64_t size;
    EntryDate date;
    EntryTime time;
    const char* line;
  };
  const Case cases[] = {
      {"", 0, {1, 1, 1980}, {0, 0, 0}, "                       0  01/01/80  00:00a  "},
      {"ABCDEFGH.XYZ",
       999999999,
       {12, 31, 1999},
       {11, 59, 58},
       "ABCDEFGH.XYZ   999999999  12/31/99  11:59a  "},
      {"ABCDEFGHI.XYZ",
       1000000000,
       {2, 29, 2000},
       {12, 0, 0},
       "ABCDEFGHI.XYZ  1000000000  02/29/00  12:00p  "},
      {"A", 9999999999, {7, 4, 2107}, {13, 1, 0}, "A             9999999999  07/04/07  01:01p  "},
      {"A",
       10000000000,
       {1, 1, 1980},
       {23, 59, 58},
       "A             10000000000  01/01/80  11:59p  "},
      {"A", 99999999999, {1, 1, 1980}, {24, 0, 0}, "A             99999999999  01/01/80  12:00p  "},
      {"A",
       18446744073709551615u,
       {1, 1, 1980},
       {31, 63, 62},
       "A             18446744073709551615  01/01/80  19:63p  "},
      {"A VERY LONG NAME OF A FILE.TXT",
       4294967296,
       {15, 31, 2107},
       {0, 5, 0},
       "A VERY LONG NAME OF A FILE.TXT  4294967296  15/31/07  00:05a  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = EntryLine({c.name, c.size, c.date, c.time});
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), EntryLineRoom({c.name, c.size, c.date, c.time}));
  }
}

TEST(SizeFieldTest, RightAlignsBehindABlankAndWidensForLongSizes) {
  struct Case {
    std::uint64_t size;
    const char* expected;
  };
  const Case cases[] = {
      {0, "         0"},
      {5, "         5"},
      {9, "         9"},
      {10, "        10"},
      {99, "        99"},
      {100, "       100"},
      {101, "       101"},
      {1001, "      1001"},
      {65535, "     65535"},
      {65536, "     65536"},
      {123456, "    123456"},
      {99999999, "  99999999"},
      {999999999, " 999999999"},
      {1000000000, "1000000000"},
      {4294967295, "4294967295"},
      {4294967296, "4294967296"},
      {4294967300, "4294967300"},
      {9999999999, "9999999999"},
      {10000000000, "10000000000"},
      {10000000001, "10000000001"},
      {99999999999, "99999999999"},
      {429496729600, "429496729600"},
      {1234567890123456789, "1234567890123456789"},
      {10000000000000000000u, "10000000000000000000"},
      {18446744073709551615u, "18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(SizeField(c.size), c.expected);
  }
}

TEST(CurrentDateTextTest, MonthDayAndFourDigitYear) {
  EXPECT_EQ(CurrentDateText({1990, 3, 5}), "03-05-1990");
  EXPECT_EQ(CurrentDateText({2024, 12, 31}), "12-31-2024");
}

TEST(CurrentTimeTextTest, RoundsToTheNearestSecondWithCarries) {
  struct Case {
    DosTime time;
    const char* expected;
  };
  const Case cases[] = {
      {{9, 5, 30, 0}, "09:05:30"},    {{9, 5, 30, 49}, "09:05:30"},
      {{9, 5, 30, 50}, "09:05:31"},   {{9, 5, 59, 50}, "09:06:00"},
      {{9, 59, 59, 99}, "10:00:00"},  {{0, 0, 0, 0}, "00:00:00"},
      {{23, 59, 58, 50}, "23:59:59"}, {{23, 59, 59, 49}, "23:59:59"},
      {{23, 59, 59, 50}, "23:59:59"}, {{23, 59, 59, 99}, "23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(CurrentTimeText(c.time), c.expected);
  }
}

}  // namespace
}  // namespace velto
