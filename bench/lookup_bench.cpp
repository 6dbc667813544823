// The lookup with its index against the slot-by-slot scan, with an empty and a full table; and
// the memory a listing of one 1 GiB line takes to read.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "reconcile/listing_reader.h"
#include "reconcile/name_table.h"

namespace velto {
namespace {

// A 12-character entry name, as the directory walk hands it over.
std::string EntryName(int n) {
  std::string name = "F" + std::to_string(n) + ".ZIP";
  name.resize(12, ' ');
  return name;
}

enum class Lookup : std::uint8_t { Indexed, Scanned };

// One lookup per iteration; the names are never listed, so the scan compares every slot.
void BM_IsNameListed(benchmark::State& state, Lookup lookup) {
  auto table = std::make_unique<NameTable>();
  const int keys = static_cast<int>(state.range(0));
  for (int slot = 1; slot <= keys; ++slot) table->slots[slot] = EntryName(slot);
  table->LineCount = static_cast<float>(keys);
  if (lookup == Lookup::Indexed) IndexNameTable(*table);
  std::vector<std::string> names;
  for (int n = 0; n < 1024; ++n) names.push_back(EntryName(100000 + n));
  std::size_t next = 0;
  std::int16_t found = 0;
  for (auto _ : state) {
    IsNameListed(*table, names[next++ & 1023], found);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_IsNameListed, indexed, Lookup::Indexed)->Arg(0)->Arg(3000);
BENCHMARK_CAPTURE(BM_IsNameListed, scanned, Lookup::Scanned)->Arg(0)->Arg(3000);

// A listing of one line: a name, then blanks and text up to `size` bytes, no line end.
class OneLongLine : public ByteSource {
 public:
  explicit OneLongLine(std::size_t size) : left_(size) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    const std::size_t n = std::min(buffer.size(), left_);
    std::memset(buffer.data(), first_ ? ' ' : 'x', n);
    if (first_ && n >= 12) std::memcpy(buffer.data(), "FOO.ZIP     ", 12);
    first_ = false;
    left_ -= n;
    return n;
  }

 private:
  std::size_t left_;
  bool first_ = true;
};

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Run it on its own (--benchmark_filter=LongLine) for a peak that is the reader's alone.
void BM_ReadOneGiBLine(benchmark::State& state) {
  const double before = PeakMiB();
  std::string key;
  for (auto _ : state) {
    OneLongLine source(std::size_t{1} << 30);
    ListingReader reader(source);
    key = reader.ReadItemKey();
    benchmark::DoNotOptimize(reader.AtEnd());
  }
  state.counters["peak_MiB_before"] = before;
  state.counters["peak_MiB_after"] = PeakMiB();
  state.SetLabel("key [" + key + "]");
  state.SetBytesProcessed(state.iterations() * (std::int64_t{1} << 30));
}
BENCHMARK(BM_ReadOneGiBLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
