#include "reconcile/report_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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

TEST(ReportNameTest, ALookAlikeAsSpelledEveryOtherNameAsGiven) {
  EXPECT_EQ(ReportName("GOOD.ZIP", ""), "GOOD.ZIP");
  EXPECT_EQ(ReportName("GOOD.ZIP", "good.zip"), "good.zip");
  EXPECT_EQ(ReportName("CTL?.ZIP", "ctl\x01.zip"), "ctl?.zip");
}

TEST(EntryLineTest, FortyFourColumnsOfNameSizeDateAndTime) {
  const std::string line = EntryLine({"BAR.ZIP", 5, {3, 5, 1990}, {14, 7, 32}});
  EXPECT_EQ(line, "BAR.ZIP                5  03/05/90  02:07p  ");
  EXPECT_EQ(line.size(), 44u);
  EXPECT_EQ(EntryLine({"A LONG NAME.TEXT", 12345678901, {1, 1, 2000}, {0, 0, 0}}),
            "A LONG NAME.TEXT  12345678901  01/01/00  00:00a  ");
}

TEST(SizeFieldTest, RightAlignsBehindABlankAndWidensForLongSizes) {
  struct Case {
    std::uint64_t size;
    const char* expected;
  };
  const Case cases[] = {
      {0, "         0"},
      {5, "         5"},
      {65535, "     65535"},
      {65536, "     65536"},
      {123456, "    123456"},
      {99999999, "  99999999"},
      {999999999, " 999999999"},
      {1000000000, "1000000000"},
      {4294967295, "4294967295"},
      {10000000000, "10000000000"},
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
