// The lookup of short and long names against tables of no items, a full board's 3000 and a
// million, beside the plain key-by-key scan; and the memory a listing of one 1 GiB line takes
// to read.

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

// A name longer than 12 characters, as a Linux board has them.
std::string LongName(int n) {
  return "backup-2024-" + std::to_string(n) + ".tar.gz";
}

enum class Names : std::uint8_t { Short, Long };

// A table of `keys` items, each a line of the listing's form: the name, size, date and a
// description.
std::unique_ptr<NameTable> TableOf(int keys, Names names) {
  auto table = std::make_unique<NameTable>();
  for (int n = 1; n <= keys; ++n) {
    const std::string name = names == Names::Short ? EntryName(n) : LongName(n);
    const std::string line = name + "   1024  01-01-90  A file of the board";
    table->Store({line.substr(0, 12), line});
  }
  return table;
}

// One lookup per iteration; the names are never listed.
void BM_IsNameListed(benchmark::State& state, Names names) {
  const int keys = static_cast<int>(state.range(0));
  const std::unique_ptr<NameTable> table = TableOf(keys, names);
  std::vector<std::string> probes;
  for (int n = 0; n < 1024; ++n) {
    probes.push_back(names == Names::Short ? EntryName(2'000'000 + n) : LongName(2'000'000 + n));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsNameListed(*table, probes[next++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_IsNameListed, short, Names::Short)->Arg(0)->Arg(3000)->Arg(1'000'000);
BENCHMARK_CAPTURE(BM_IsNameListed, long, Names::Long)->Arg(0)->Arg(3000)->Arg(1'000'000);

// The plain reading of the rule for a 12-character name, key by key: what the tables replace.
void BM_ScanKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  std::vector<std::string> stored;
  for (int n = 1; n <= keys; ++n) stored.push_back(EntryName(n));
  std::vector<std::string> probes;
  for (int n = 0; n < 1024; ++n) probes.push_back(EntryName(2'000'000 + n));
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& name = probes[next++ & 1023];
    benchmark::DoNotOptimize(std::find(stored.begin(), stored.end(), name) != stored.end());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanKeys)->Arg(3000);

// A listing on disk, as the load hands it to the table: the rests beyond their room are kept
// as places (and never read back here).
class DiskListing : public HeadSource {
 public:
  bool CanReadAgain() override { return true; }
  bool AnyHead(std::span<const std::uint64_t>, std::string_view,
               const std::function<bool(std::string_view)>&) override {
    return false;
  }
};

// Reading a listing of `range(0)` lines of the usual form into a table: the load's work per
// item, the file's reads aside.
void BM_LoadListing(benchmark::State& state) {
  std::string listing;
  for (int n = 1; n <= state.range(0); ++n) {
    listing += EntryName(n) + "  102400  01-01-90  A file of the board, number " +
               std::to_string(n) + "\r\n";
  }
  for (auto _ : state) {
    MemoryByteSource source(listing, ListingReader::kDefaultBufferSize);
    ListingReader reader(source);
    NameTable table;
    table.ReadRestsBackFrom(std::make_unique<DiskListing>());
    while (!reader.AtEnd()) {
      const ListingItem& item = reader.ReadItem();
      table.Store(item, reader.Start().offset);
    }
    benchmark::DoNotOptimize(IsNameListed(table, "F1.ZIP"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(listing.size()));
}
BENCHMARK(BM_LoadListing)->Arg(3000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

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
    key = reader.ReadItem().key;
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
