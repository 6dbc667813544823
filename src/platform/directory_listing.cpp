#include "platform/directory_listing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "platform/dos_names.h"

namespace velto {
namespace {

std::uint64_t PrefixOf(std::string_view given) {
  std::uint64_t prefix = 0;
  if (given.size() >= 8 && std::endian::native == std::endian::little) {
    std::memcpy(&prefix, given.data(), sizeof prefix);
    return __builtin_bswap64(prefix);
  }
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < given.size()) prefix |= static_cast<unsigned char>(given[i]);
  }
  return prefix;
}

// Orders the entries by their prefix, in place: a most-significant-byte radix sort (each
// byte's buckets permuted in cycles, then each bucket by the next byte), small buckets by
// comparison. Linear in the entries and with no second array, where a comparison sort of a
// million names was a fifth of the walk's own work.
template <class Entry>
void SortByPrefix(Entry* first, Entry* last, int shift) {
  constexpr std::size_t kSmall = 256;
  while (true) {
    if (static_cast<std::size_t>(last - first) <= kSmall || shift < 0) {
      std::sort(first, last, [](const Entry& a, const Entry& b) { return a.prefix < b.prefix; });
      return;
    }
    const auto byte = [shift](const Entry& entry) { return (entry.prefix >> shift) & 0xFF; };
    std::size_t counts[256] = {};
    for (const Entry* at = first; at != last; ++at) ++counts[byte(*at)];
    if (counts[byte(*first)] == static_cast<std::size_t>(last - first)) {
      shift -= 8;  // every entry has this byte: on to the next
      continue;
    }
    Entry* starts[256];
    Entry* ends[256];
    Entry* at = first;
    for (std::size_t b = 0; b < 256; ++b) {
      starts[b] = at;
      at += counts[b];
      ends[b] = at;
    }
    for (std::size_t b = 0; b < 256; ++b) {
      while (starts[b] != ends[b]) {
        const std::size_t home = byte(*starts[b]);
        if (home == b) {
          ++starts[b];
        } else {
          std::swap(*starts[b], *starts[home]++);
        }
      }
    }
    Entry* bucket = first;
    for (std::size_t b = 0; b < 256; ++b) {
      if (counts[b] > 1) SortByPrefix(bucket, bucket + counts[b], shift - 8);
      bucket += counts[b];
    }
    return;
  }
}

}  // namespace

void DirectoryListing::Release() {
  std::vector<char>().swap(names_);
  std::vector<Entry>().swap(entries_);
}

void DirectoryListing::Reserve(std::size_t name_bytes, std::size_t entries) {
  names_.reserve(name_bytes);
  entries_.reserve(entries);
}

void DirectoryListing::KeepOnly(std::size_t i) {
  Entry entry = entries_[i];
  // The name, its NUL and, when stored, the name as given behind them.
  const std::size_t bytes = entry.length + 1 + (entry.given_stored ? 2 + GivenOf(entry).size() : 0);
  std::vector<char> names(names_.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                          names_.begin() + static_cast<std::ptrdiff_t>(entry.offset + bytes));
  entry.offset = 0;
  Release();
  names_ = std::move(names);
  entries_.push_back(entry);
}

void DirectoryListing::KeepOrdinary() {
  std::string name;
  std::string given;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry entry = entries_[i];
    if (!entry.undecided && !IsOrdinaryEntry(static_cast<std::uint8_t>(entry.attributes))) {
      continue;
    }
    // Most names on a board are plain capitals: only the others are made again.
    if (!IsGivenAsItStands(NameOf(entry))) {
      name.assign(NameOf(entry));
      given = NameAsGiven(name);
      if (given != name) {
        // The name again at the end of the arena, its name as given behind it (never longer).
        entry.offset = names_.size();
        entry.given_stored = 1;
        names_.insert(names_.end(), name.begin(), name.end());
        names_.push_back('\0');
        names_.push_back(static_cast<char>(given.size() & 0xFF));
        names_.push_back(static_cast<char>(given.size() >> 8));
        names_.insert(names_.end(), given.begin(), given.end());
      }
    }
    entries_[kept++] = entry;
  }
  entries_.resize(kept);
}

std::size_t DirectoryListing::CommonPrefixLength() const {
  if (entries_.empty()) return 0;
  const std::string_view first = GivenOf(entries_.front());
  std::size_t common = first.size();
  for (const Entry& entry : entries_) {
    const std::string_view given = GivenOf(entry);
    const std::size_t most = std::min(common, given.size());
    std::size_t same = 0;
    while (same < most && given[same] == first[same]) ++same;
    common = same;
    if (common == 0) break;
  }
  return common;
}

void DirectoryListing::OrderForWalk(const CaseRule& rule) {
  KeepOrdinary();
  // The sort key starts behind what all names share (upload_0000001.zip, upload_0000002.zip),
  // so that most entries are ordered by the eight bytes of their prefix alone.
  const std::size_t common = CommonPrefixLength();
  for (Entry& entry : entries_) entry.prefix = PrefixOf(GivenOf(entry).substr(common));
  Entry* const begin = entries_.data();
  Entry* const end = begin + entries_.size();
  SortByPrefix(begin, end, 56);
  for (Entry* run = begin; run != end;) {
    Entry* next = run + 1;
    while (next != end && next->prefix == run->prefix) ++next;
    if (next - run > 1) {
      OrderRun(run, next);
      // By ASCII letters alone look-alikes have the same name as given, so the same prefix:
      // they stand in one run, and an entry whose prefix is its own has none.
      if (rule.AsciiOnly()) MarkAmong(run, next, rule);
    }
    run = next;
  }
  // By a table of capitals, equal names need not be given alike: all entries are compared.
  if (!rule.AsciiOnly()) MarkAmong(begin, end, rule);
}

void DirectoryListing::OrderRun(Entry* first, Entry* last) {
  std::sort(first, last, [this](const Entry& a, const Entry& b) {
    return WalksBefore(GivenOf(a), NameOf(a), GivenOf(b), NameOf(b));
  });
}

void DirectoryListing::MarkAmong(Entry* first, Entry* last, const CaseRule& rule) {
  MarkLookAlikes(
      static_cast<std::size_t>(last - first),
      [first, this](std::size_t i) { return NameOf(first[i]); },
      [first, this](std::size_t i) { return GivenOf(first[i]); },
      [first](std::size_t i) { first[i].look_alike = 1; }, rule);
}

}  // namespace velto
