#include "platform/posix/dos_time_posix.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// Sets TZ for a test and puts back the setting from before, whatever the test's end.
class ZoneSetting {
 public:
  ZoneSetting() {
    const char* saved = getenv("TZ");
    had_ = saved != nullptr;
    if (had_) before_ = saved;
  }
  ~ZoneSetting() {
    if (had_) {
      setenv("TZ", before_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

  void Use(const std::string& zone) {
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }

 private:
  bool had_ = false;
  std::string before_;
};

// Whether the system's zone files hold `zone`: a test skips the zones a machine lacks.
bool ZoneInstalled(const std::string& zone) {
  return std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / zone);
}

// The local clock's reading at `seconds` as seconds since the epoch, from localtime_r's fields
// counted by <chrono>'s calendar: a leap second (23:59:60) reads as the second after it.
std::int64_t LocalClock(std::int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) {
    ADD_FAILURE() << "localtime_r at " << seconds;
    return seconds;
  }
  using namespace std::chrono;
  const sys_days date{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  return date.time_since_epoch().count() * 86400LL + local.tm_hour * 3600 + local.tm_min * 60 +
         local.tm_sec;
}

// The stamp a conversion asked of the C library gives: the local clock's reading taken apart
// by <chrono>'s calendar, first and last stamps outside 1980-2107.
DosStamp DirectStamp(std::int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds clock{std::chrono::seconds{LocalClock(seconds)}};
  const sys_days day = floor<days>(clock);
  const year_month_day date{day};
  const hh_mm_ss time{clock - day};
  return PackDosStamp(
      {static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
       static_cast<int>(unsigned{date.day()}), static_cast<int>(time.hours().count()),
       static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count())});
}

// The moments 1979-2109 at which the local clock's offset from UTC changes, found by
// comparing it every six hours and narrowing each change down to its first second.
std::vector<std::int64_t> OffsetChanges() {
  constexpr std::int64_t kFrom = 283996800;  // 1979-01-01
  constexpr std::int64_t kTo = 4417977600;   // 2110-01-01
  constexpr std::int64_t kStep = 6 * 3600;
  std::vector<std::int64_t> changes;
  std::int64_t offset = LocalClock(kFrom) - kFrom;
  for (std::int64_t t = kFrom; t + kStep <= kTo; t += kStep) {
    const std::int64_t next = LocalClock(t + kStep) - (t + kStep);
    if (next == offset) continue;
    std::int64_t before = t;
    std::int64_t after = t + kStep;
    while (after - before > 1) {
      const std::int64_t middle = before + (after - before) / 2;
      (LocalClock(middle) - middle == offset ? before : after) = middle;
    }
    changes.push_back(after);
    offset = next;
  }
  return changes;
}

// Times a walk could meet, in no order: seconds and hours around each change of offset and
// around the first and last days a stamp holds, and times scattered over 1979-2109.
std::vector<std::int64_t> TimesToConvert(const std::vector<std::int64_t>& changes) {
  std::vector<std::int64_t> times;
  for (const std::int64_t change : changes) {
    for (const std::int64_t delta : {-86400, -3601, -3600, -61, -2, -1, 0, 1, 59, 3600, 86399}) {
      times.push_back(change + delta);
    }
  }
  for (const std::int64_t edge : {315532800LL, 4354819200LL}) {  // 1980-01-01, 2108-01-01
    for (std::int64_t t = edge - 2 * 86400 - 1; t <= edge + 2 * 86400 + 1; t += 1201) {
      times.push_back(t);
    }
  }
  std::mt19937_64 random(20240317);
  std::uniform_int_distribution<std::int64_t> moment(283996800, 4417977599);
  for (int i = 0; i < 150000; ++i) times.push_back(moment(random));
  std::shuffle(times.begin(), times.end(), random);
  return times;
}

// Every result of one cache kept over a whole walk of scattered times equals the conversion
// asked of the C library, in zones with whole-hour, half-hour and 45-minute offsets, a
// half-hour summer time and leap seconds. None of them changes its offset and back within a
// day over these years, so no difference is allowed.
TEST(LocalTimeCacheTest, MatchesTheCLibraryAroundEveryChangeAndAtRandom) {
  ZoneSetting setting;
  int zones_tried = 0;
  for (const std::string zone :
       {"UTC", "America/New_York", "Europe/London", "Australia/Lord_Howe", "Asia/Kathmandu",
        "Pacific/Kiritimati", "right/UTC", "right/America/New_York"}) {
    if (!ZoneInstalled(zone)) continue;
    ++zones_tried;
    SCOPED_TRACE(zone);
    setting.Use(zone);
    const std::vector<std::int64_t> changes = OffsetChanges();
    if (zone != "UTC") {
      EXPECT_FALSE(changes.empty());
    }
    LocalTimeCache cache;
    int mismatches = 0;
    for (const std::int64_t t : TimesToConvert(changes)) {
      const DosStamp got = cache.Convert(t);
      const DosStamp want = DirectStamp(t);
      if (got.date == want.date && got.time == want.time) continue;
      ADD_FAILURE() << "at " << t << ": " << got.date << "/" << got.time << " for " << want.date
                    << "/" << want.time;
      if (++mismatches == 5) break;
    }
  }
  if (zones_tried == 0) GTEST_SKIP() << "no zone of the test is installed";
}

// Caches on several threads that share one table (a board run's places) agree with the C
// library around every change, each thread's times scattered apart from the others'.
TEST(LocalTimeCacheTest, CachesSharingATableOnThreadsMatchTheCLibrary) {
  ZoneSetting setting;
  const std::string zone = "America/New_York";
  if (!ZoneInstalled(zone)) GTEST_SKIP() << "the zone of the test is not installed";
  setting.Use(zone);
  const std::vector<std::int64_t> times = TimesToConvert(OffsetChanges());
  std::vector<DosStamp> want;
  for (const std::int64_t t : times) want.push_back(DirectStamp(t));
  const auto table = std::make_shared<ZoneTable>();
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      LocalTimeCache cache(table);
      for (std::size_t i = k; i < times.size() + k; ++i) {
        const std::size_t at = (i * 7919) % times.size();
        const DosStamp got = cache.Convert(times[at]);
        if (got.date != want[at].date || got.time != want[at].time) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

// A cache made after the zone changes converts by the new zone, though the old one's cache
// met the same times before it.
TEST(LocalTimeCacheTest, ANewCacheAfterAZoneChangeFollowsTheNewZone) {
  if (!ZoneInstalled("America/New_York") || !ZoneInstalled("Australia/Lord_Howe")) {
    GTEST_SKIP() << "the zones of the test are not installed";
  }
  ZoneSetting setting;
  std::vector<std::int64_t> times;
  for (std::int64_t i = 0; i < 2000; ++i) {
    times.push_back(315532800 + (i * 2654435761) % (40 * 365 * 86400LL));
  }
  setting.Use("America/New_York");
  LocalTimeCache before;
  std::vector<DosStamp> in_new_york;
  for (const std::int64_t t : times) {
    in_new_york.push_back(before.Convert(t));
    const DosStamp want = DirectStamp(t);
    ASSERT_TRUE(in_new_york.back().date == want.date && in_new_york.back().time == want.time)
        << "at " << t << " in New York";
  }
  setting.Use("Australia/Lord_Howe");
  LocalTimeCache after;
  int differing = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const DosStamp got = after.Convert(times[i]);
    const DosStamp want = DirectStamp(times[i]);
    ASSERT_TRUE(got.date == want.date && got.time == want.time) << "at " << times[i];
    if (got.date != in_new_york[i].date || got.time != in_new_york[i].time) ++differing;
  }
  EXPECT_EQ(differing, static_cast<int>(times.size()));
}

}  // namespace
}  // namespace velto::posix
