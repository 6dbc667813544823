#include "platform/posix/dos_time_posix.h"

#include <time.h>

#include <algorithm>
#include <utility>

namespace velto::posix {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;
// A span is sought outward in steps that double from an hour up to a day (so an offset that
// changes and changes back within a day could be missed), at most this many steps each way:
// about 20 days. A search costs a local-time conversion per step, so a few files of scattered
// dates pay little, and a board of many files over decades still needs only a few hundred.
constexpr int kSpanSteps = 24;
// The first conversions of a walk ask the C library once each: a span's search costs a few
// dozen conversions, more than the few stamps a small board reports need; spans take over
// from this many on, where a board of many files of scattered dates gains by them.
constexpr std::size_t kDirectConversions = 64;
// Local times from 1980-01-01 up to 2108-01-01 have stamps of their own; the rest, the first
// or the last stamp.
constexpr std::int64_t kFirstLocal = 315532800;
constexpr std::int64_t kEndLocal = 4354819200;
// Outside these UTC bounds no local time can fall inside 1980-2107 (offsets stay below a day).
constexpr std::int64_t kEarliest = kFirstLocal - 2 * kSecondsPerDay;
constexpr std::int64_t kLatest = kEndLocal + 2 * kSecondsPerDay;
// The UTC days a table of offsets covers: from the one of kEarliest to the one of kLatest.
constexpr std::int64_t kUtcDays = (kLatest - kEarliest) / kSecondsPerDay + 1;
constexpr std::int64_t kPastUtcDays = kEarliest + kUtcDays * kSecondsPerDay;  // their end
constexpr std::int64_t kLocalDays = (kEndLocal - kFirstLocal) / kSecondsPerDay;
// A day's entry in the table of offsets when no offset is noted for it; the others name one
// of at most this many offsets.
constexpr std::uint8_t kUnknownDay = 0;
constexpr std::size_t kMostOffsets = 255;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Howard Hinnant's algorithm: the date of a day count since 1970-01-01.
Civil CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = FloorDiv(days, 146097);
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Local time minus UTC at `seconds` as the C library sees it, from the broken-down fields so
// that leap-second zones come out right too.
bool LocalOffset(std::int64_t seconds, std::int64_t& offset) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return false;
  const std::int64_t local_seconds =
      DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * kSecondsPerDay +
      local.tm_hour * kSecondsPerHour + local.tm_min * 60 + local.tm_sec;
  offset = local_seconds - seconds;
  return true;
}

DosStamp StampOfLocal(std::int64_t local_seconds) {
  const std::int64_t days = FloorDiv(local_seconds, kSecondsPerDay);
  const std::int64_t in_day = local_seconds - days * kSecondsPerDay;
  const Civil date = CivilFromDays(days);
  // A year out of an int's reach is out of the stamp's too.
  const int year = date.year < 0 ? 0 : date.year > 9999 ? 9999 : static_cast<int>(date.year);
  return PackDosStamp({year, static_cast<int>(date.month), static_cast<int>(date.day),
                       static_cast<int>(in_day / kSecondsPerHour),
                       static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60)});
}

// The index in a table of UTC days of the day of `seconds`, for seconds from kEarliest on.
std::uint64_t UtcDay(std::int64_t seconds) {
  return static_cast<std::uint64_t>(seconds - kEarliest) / kSecondsPerDay;
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = FloorDiv(year, 400);
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

ZoneTable::ZoneTable()
    : days_(std::make_unique<std::atomic<std::uint8_t>[]>(kUtcDays)),
      dates_(std::make_unique<std::atomic<std::uint16_t>[]>(kLocalDays)) {}

ZoneTable::~ZoneTable() = default;

bool ZoneTable::KnownDay(std::int64_t seconds, std::int64_t& offset) const {
  const std::uint8_t known = days_[UtcDay(seconds)].load(std::memory_order_acquire);
  if (known == kUnknownDay) return false;
  offset = offsets_[known - 1];
  return true;
}

bool ZoneTable::SpanAround(std::int64_t seconds, Span& span) const {
  std::int64_t offset = 0;
  if (!LocalOffset(seconds, offset)) return false;
  const auto same = [this, offset](std::int64_t t) {
    std::int64_t other = 0;
    return OffsetAt(t, other) && other == offset;
  };
  // Steps out in `direction` while the offset stays, then narrows the last step down: the
  // last second of the span in that direction.
  const auto reach = [&same, seconds](std::int64_t direction) {
    std::int64_t inside = seconds;
    std::int64_t step = kSecondsPerHour;
    for (int i = 0; i < kSpanSteps; ++i) {
      const std::int64_t probe = inside + direction * step;
      if (probe < kEarliest || probe > kLatest) break;
      if (!same(probe)) {
        std::int64_t outside = probe;
        while ((outside - inside) * direction > 1) {
          const std::int64_t middle = inside + (outside - inside) / 2;
          (same(middle) ? inside : outside) = middle;
        }
        break;
      }
      inside = probe;
      step = std::min(step * 2, kSecondsPerDay);
    }
    return inside;
  };
  span = {reach(-1), reach(+1) + 1, offset};
  return true;
}

const ZoneTable::Span* ZoneTable::SpanHolding(std::int64_t seconds) const {
  const auto by_start = [](std::int64_t t, const Span& span) { return t < span.start; };
  const auto after = std::upper_bound(spans_.begin(), spans_.end(), seconds, by_start);
  if (after == spans_.begin() || seconds >= std::prev(after)->end) return nullptr;
  return &*std::prev(after);
}

bool ZoneTable::OffsetAt(std::int64_t seconds, std::int64_t& offset) const {
  if (seconds >= kEarliest && seconds <= kLatest && KnownDay(seconds, offset)) return true;
  if (const Span* span = SpanHolding(seconds)) {
    offset = span->offset;
    return true;
  }
  return LocalOffset(seconds, offset);
}

bool ZoneTable::OffsetBySpans(std::int64_t seconds, std::int64_t& offset) {
  const std::lock_guard hold(mutex_);
  if (const Span* span = SpanHolding(seconds)) {
    offset = span->offset;
    return true;
  }
  Span span;
  if (!SpanAround(seconds, span)) return false;
  const auto by_start = [](std::int64_t t, const Span& kept) { return t < kept.start; };
  spans_.insert(std::upper_bound(spans_.begin(), spans_.end(), span.start, by_start), span);
  Remember(span);
  offset = span.offset;
  return true;
}

void ZoneTable::Remember(const Span& span) {
  // The days wholly within the span.
  const std::int64_t from = std::max(span.start, kEarliest);
  const std::int64_t to = std::min(span.end, kPastUtcDays);
  const std::uint64_t first = UtcDay(from + kSecondsPerDay - 1);
  const std::uint64_t end = UtcDay(to);
  if (first >= end) return;
  const auto known = std::find(offsets_.begin(), offsets_.begin() + offset_count_, span.offset);
  if (known == offsets_.begin() + offset_count_) {
    if (offset_count_ == offsets_.size()) return;
    offsets_[offset_count_++] = span.offset;
  }
  // The offset is in place before any day names it.
  const auto entry = static_cast<std::uint8_t>(known - offsets_.begin() + 1);
  for (std::uint64_t day = first; day < end; ++day) {
    days_[day].store(entry, std::memory_order_release);
  }
}

DosStamp ZoneTable::StampOf(std::int64_t local_seconds) {
  if (local_seconds < kFirstLocal) return kFirstDosStamp;
  if (local_seconds >= kEndLocal) return kLastDosStamp;
  const auto since = static_cast<std::uint64_t>(local_seconds - kFirstLocal);
  const std::uint64_t day = since / kSecondsPerDay;
  const std::uint16_t date = dates_[day].load(std::memory_order_relaxed);
  if (date == 0) {
    const DosStamp stamp = StampOfLocal(local_seconds);
    dates_[day].store(stamp.date, std::memory_order_relaxed);
    return stamp;
  }
  const auto in_day = static_cast<unsigned>(since - day * kSecondsPerDay);
  return {date, PackDosTime(in_day / 60 / 60, in_day / 60 % 60, in_day % 60)};
}

LocalTimeCache::LocalTimeCache(std::shared_ptr<ZoneTable> zone) : zone_(std::move(zone)) {}

DosStamp LocalTimeCache::Convert(std::int64_t seconds) {
  if (seconds < kEarliest) return kFirstDosStamp;
  if (seconds > kLatest) return kLastDosStamp;
  std::int64_t offset = 0;
  if (zone_ && zone_->KnownDay(seconds, offset)) return zone_->StampOf(seconds + offset);
  return ConvertOnUnknownDay(seconds);
}

DosStamp LocalTimeCache::ConvertOnUnknownDay(std::int64_t seconds) {
  if (direct_ < kDirectConversions) {
    ++direct_;
    std::int64_t offset = 0;
    if (!LocalOffset(seconds, offset)) return seconds < 0 ? kFirstDosStamp : kLastDosStamp;
    return StampOfLocal(seconds + offset);
  }
  if (!zone_) zone_ = std::make_shared<ZoneTable>();
  std::int64_t offset = 0;
  if (!zone_->OffsetBySpans(seconds, offset)) return seconds < 0 ? kFirstDosStamp : kLastDosStamp;
  return zone_->StampOf(seconds + offset);
}

}  // namespace velto::posix
