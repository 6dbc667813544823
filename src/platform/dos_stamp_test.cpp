#include "platform/dos_stamp.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(DosStamp, PacksAndUnpacksTheWords) {
  const struct {
    DosDateTime moment;
    std::uint16_t date;
    std::uint16_t time;
    int second_back;  // odd seconds come back rounded down
  } cases[] = {
      {{1990, 5, 15, 14, 7, 30}, 0x14AF, 0x70EF, 30},
      {{1980, 1, 1, 0, 0, 0}, 0x0021, 0x0000, 0},
      {{2107, 12, 31, 23, 59, 59}, 0xFF9F, 0xBF7D, 58},
  };
  for (const auto& c : cases) {
    const DosStamp stamp = PackDosStamp(c.moment);
    EXPECT_EQ(stamp.date, c.date);
    EXPECT_EQ(stamp.time, c.time);
    EXPECT_EQ(
        PackDosTime(static_cast<unsigned>(c.moment.hour), static_cast<unsigned>(c.moment.minute),
                    static_cast<unsigned>(c.moment.second)),
        c.time);
    const DosDateTime back = UnpackDosStamp(stamp);
    EXPECT_EQ(back.year, c.moment.year);
    EXPECT_EQ(back.month, c.moment.month);
    EXPECT_EQ(back.day, c.moment.day);
    EXPECT_EQ(back.hour, c.moment.hour);
    EXPECT_EQ(back.minute, c.moment.minute);
    EXPECT_EQ(back.second, c.second_back);
  }
}

TEST(DosStamp, YearsOutsideTheWordsGiveTheFirstOrLastStamp) {
  const DosStamp before = PackDosStamp({1979, 12, 31, 23, 59, 59});
  EXPECT_EQ(before.date, kFirstDosStamp.date);
  EXPECT_EQ(before.time, kFirstDosStamp.time);
  const DosStamp after = PackDosStamp({2108, 1, 1, 0, 0, 0});
  EXPECT_EQ(after.date, kLastDosStamp.date);
  EXPECT_EQ(after.time, kLastDosStamp.time);
}

}  // namespace
}  // namespace velto
