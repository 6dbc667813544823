// The zone's rule of each file's own year: asked of the system for that year, applied, and
// today's rule where the system has none.

#include "platform/windows/dos_time_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

// The years the lookup below was asked for, and whether it finds a rule.
std::vector<std::uint16_t> asked;
bool has_rules = true;

// A zone two hours east of UTC without summer time, for every year it is asked.
bool TwoHoursEast(std::uint16_t year, TIME_ZONE_INFORMATION& rule) {
  asked.push_back(year);
  if (!has_rules) return false;
  rule = {};
  rule.Bias = -120;
  return true;
}

std::uint64_t FileTimeOf(WORD year, WORD month, WORD day, WORD hour) {
  SYSTEMTIME parts{};
  parts.wYear = year;
  parts.wMonth = month;
  parts.wDay = day;
  parts.wHour = hour;
  FILETIME time;
  EXPECT_TRUE(SystemTimeToFileTime(&parts, &time));
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

constexpr std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

TEST(DosStampOfFileTime, TakesTheRuleOfTheFilesOwnYearAskedOncePerYear) {
  asked.clear();
  has_rules = true;
  windows::ZoneRules rules(TwoHoursEast);
  const DosStamp late_1990 = windows::DosStampOfFileTime(FileTimeOf(1990, 10, 30, 12), rules);
  EXPECT_EQ(late_1990.date, DosDate(1990, 10, 30));
  EXPECT_EQ(late_1990.time, 14 << 11);
  const DosStamp night_2006 = windows::DosStampOfFileTime(FileTimeOf(2006, 12, 31, 23), rules);
  EXPECT_EQ(night_2006.date, DosDate(2007, 1, 1));  // the zone's new year
  EXPECT_EQ(night_2006.time, 1 << 11);
  windows::DosStampOfFileTime(FileTimeOf(2006, 3, 20, 12), rules);
  EXPECT_EQ(asked, (std::vector<std::uint16_t>{1990, 2006}));
}

// Where the system has no rule for a year, the conversion is today's: the zone in force.
TEST(DosStampOfFileTime, TakesTodaysRuleWhereTheSystemHasNoneForTheYear) {
  asked.clear();
  has_rules = false;
  windows::ZoneRules rules(TwoHoursEast);
  const std::uint64_t utc = FileTimeOf(1990, 10, 30, 12);
  const DosStamp stamp = windows::DosStampOfFileTime(utc, rules);
  FILETIME utc_time{static_cast<DWORD>(utc), static_cast<DWORD>(utc >> 32)};
  SYSTEMTIME utc_parts;
  SYSTEMTIME local_parts;
  FILETIME local;
  ASSERT_TRUE(FileTimeToSystemTime(&utc_time, &utc_parts));
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc_parts, &local_parts));
  ASSERT_TRUE(SystemTimeToFileTime(&local_parts, &local));
  WORD date = 0;
  WORD time = 0;
  ASSERT_TRUE(FileTimeToDosDateTime(&local, &date, &time));
  EXPECT_EQ(stamp.date, date);
  EXPECT_EQ(stamp.time, time);
  EXPECT_EQ(asked, std::vector<std::uint16_t>{1990});
}

}  // namespace
}  // namespace velto
