#include "platform/posix/dos_time_posix.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>

namespace velto::posix {
namespace {

// The stamp straight from localtime_r, one call per time: what the cache must agree with.
DosStamp Reference(std::int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return {0xFF9F, 0xBF7D};
  const int year = local.tm_year + 1900;
  if (year < 1980) return {0x0021, 0};
  if (year > 2107) return {0xFF9F, 0xBF7D};
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return {static_cast<std::uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday),
          static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | second / 2)};
}

TEST(DaysFromCivilTest, KnownDays) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1980, 1, 1), 3652);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
}

// Zones with whole-hour, half-hour and 45-minute offsets, a half-hour DST shift, a southern
// DST, and a POSIX rule; each stepped through with a cache shared across the whole run, so a
// stale offset after a change would show.
TEST(LocalTimeCacheTest, AgreesWithTheCLibraryAcrossOffsetChanges) {
  const char* zones[] = {"Europe/Berlin",
                         "America/New_York",
                         "Australia/Lord_Howe",
                         "Asia/Kathmandu",
                         "America/Sao_Paulo",
                         "Pacific/Chatham",
                         "CET-1CEST,M3.5.0,M10.5.0/3",
                         "UTC0",
                         "Africa/Casablanca",
                         "Europe/Dublin",
                         "Antarctica/Troll"};
  const char* saved = getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    LocalTimeCache cache;
    std::size_t mismatches = 0;
    // 1979 to 2109 in steps of a little over a day, then every 21 minutes 47 seconds across 2024.
    for (std::int64_t t = 283996800; t < 4418064000 && mismatches < 5; t += 86413) {
      const DosStamp got = cache.Convert(t);
      const DosStamp want = Reference(t);
      if (got.date != want.date || got.time != want.time) {
        ADD_FAILURE() << "at " << t;
        ++mismatches;
      }
    }
    for (std::int64_t t = 1704067200; t < 1735689600 && mismatches < 5; t += 1307) {
      const DosStamp got = cache.Convert(t);
      const DosStamp want = Reference(t);
      if (got.date != want.date || got.time != want.time) {
        ADD_FAILURE() << "at " << t;
        ++mismatches;
      }
    }
    // Stamps in no order, as a walk by name meets them, with a fresh cache.
    LocalTimeCache shuffled;
    for (std::int64_t i = 0; i < 200000 && mismatches < 5; ++i) {
      const std::int64_t t = 315532800 + (i * 2654435761) % (40 * 365 * 86400LL);
      const DosStamp got = shuffled.Convert(t);
      const DosStamp want = Reference(t);
      if (got.date != want.date || got.time != want.time) {
        ADD_FAILURE() << "shuffled at " << t;
        ++mismatches;
      }
    }
  }
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// A walk's first conversions ask the C library directly, the later ones go by spans: both
// agree with it on every stamp, across the change from one way to the other, in a zone whose
// offset changes twice a year.
TEST(LocalTimeCacheTest, FirstConversionsAndLaterOnesAgree) {
  const char* saved = getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  LocalTimeCache cache;
  for (std::int64_t i = 0; i < 400; ++i) {
    // Scattered over forty years, and every fourth one an hour around a spring change.
    const std::int64_t t = i % 4 == 3 ? 1711846800 - 1800 + i * 11
                                      : 315532800 + (i * 2654435761) % (40 * 365 * 86400LL);
    const DosStamp got = cache.Convert(t);
    const DosStamp want = Reference(t);
    EXPECT_TRUE(got.date == want.date && got.time == want.time)
        << "conversion " << i << " at " << t;
  }
  if (saved != nullptr) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace velto::posix
