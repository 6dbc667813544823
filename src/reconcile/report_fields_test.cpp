#include "reconcile/report_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dosservice/date_time_fields.h"

namespace velto {
namespace {

// The hour through the rule, and the time as the entry line then shows it.
TEST(AmPmRuleTest, NoonsHourIsTheAfternoons) {
  struct Case {
    std::int16_t hour;
    std::int16_t minute;
    std::int16_t expected_hour;
    const char* expected_suffix;
    const char* shown;
  };
  const Case cases[] = {
      {0, 0, 0, "a", "00:00a  "},    {0, 59, 0, "a", "00:59a  "},   {11, 59, 11, "a", "11:59a  "},
      {12, 0, 12, "p", "12:00p  "},  {12, 59, 12, "p", "12:59p  "}, {13, 0, 1, "p", "01:00p  "},
      {23, 59, 11, "p", "11:59p  "}, {31, 0, 19, "p", "19:00p  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::int16_t hour = c.hour;
    std::string suffix = "x";
    AmPmRule(hour, suffix);
    EXPECT_EQ(hour, c.expected_hour);
    EXPECT_EQ(suffix, c.expected_suffix);
    std::string time_text(8, ' ');
    const std::int16_t second = 0;
    FormatTime(hour, c.minute, second, time_text);
    TimeField(time_text, suffix);
    EXPECT_EQ(time_text, c.shown);
  }
}

TEST(TimeFieldTest, KeepsHoursAndMinutesThenSuffixAndTwoBlanks) {
  std::string time_text = "02:07:32";
  TimeField(time_text, "p");
  EXPECT_EQ(time_text, "02:07p  ");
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
    std::string size_text(10, ' ');
    SizeField(c.size, size_text);
    EXPECT_EQ(size_text, c.expected);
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
