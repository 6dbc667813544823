#include "dosservice/date_time_fields.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velto {
namespace {

// The date PutDate writes, as a text.
std::string DateText(int month, int day, int year) {
  char text[8];
  return {text, PutDate(text, month, day, year)};
}

TEST(TwoDigitsTest, WritesLowByteAsTensAndUnits) {
  struct Case {
    int value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "00"},   {7, "07"},   {99, "99"},  {100, ":0"}, {125, "<5"},
      {175, "A5"}, {255, "I5"}, {256, "00"}, {-1, "I5"},  {63, "63"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TwoDigits(c.value), c.expected);
  }
}

TEST(PutDateTest, WritesMonthDayAndLastTwoYearDigits) {
  struct Case {
    int month, day, year;
    const char* expected;
  };
  const Case cases[] = {
      {5, 15, 1990, "05/15/90"}, {12, 31, 1999, "12/31/99"}, {1, 1, 2000, "01/01/00"},
      {2, 29, 2024, "02/29/24"}, {3, 5, 1980, "03/05/80"},   {7, 4, 2107, "07/04/07"},
      {3, 5, 90, "03/05/90"},    {1, 1, 1900, "01/01/00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(DateText(c.month, c.day, c.year), c.expected);
  }
}

}  // namespace
}  // namespace velto
