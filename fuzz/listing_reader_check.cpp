// The listing reader under any bytes: the keys it gives, the table it fills, and what it holds.

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "checks.h"
#include "dosservice/run_stop.h"
#include "heap_bytes.h"
#include "input_hash.h"
#include "listing_model.h"
#include "platform/file_system_memory.h"
#include "property.h"
#include "reconcile/listing_reader.h"
#include "reconcile/name_table.h"

namespace velto::fuzz {
namespace {

// The program stops at the 3001st item: there is no slot for it.
constexpr std::size_t kSlots = 3000;
constexpr std::size_t kMaxItems = kSlots + 1;
const std::string kEmpty;

// What reading to the end gives: the keys, or the error that stopped it after them.
struct Outcome {
  std::vector<std::string> keys;
  std::optional<int> error;
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
  std::string text = "{";
  for (const std::string& key : outcome.keys) text += " " + Printable(key);
  if (outcome.error) text += " error " + std::to_string(*outcome.error);
  return text + " }";
}

Outcome FromModel(const ModelOutcome& model) {
  Outcome outcome;
  for (const ModelItem& item : model.items) outcome.keys.push_back(item.key);
  outcome.error = model.error;
  return outcome;
}

// Reads items as the load does, stopping after the 3001st.
Outcome ReadAll(std::string_view bytes, std::size_t buffer_size, std::size_t chunk) {
  MemoryByteSource source(std::string(bytes), chunk);
  ListingReader reader(source, buffer_size);
  Outcome outcome;
  try {
    while (outcome.keys.size() < kMaxItems && !reader.AtEnd()) {
      outcome.keys.push_back(reader.ReadItemKey());
    }
  } catch (const RunStop& stop) {
    outcome.error = stop.number;
  }
  return outcome;
}

// The load statement by statement, with nothing pending at any of them.
class NoRequests : public StatementCheck {
 public:
  void Before(Statement) override {}
};

// LoadNameTable over the bytes as file C:\L.LST: slots 1 to 3000 at most, filled in order,
// the rest empty, the file closed on every way out, the index agreeing with the slots.
void CheckLoad(std::string_view bytes, const Outcome& expected) {
  static NameTable table;  // 3001 slots: kept between inputs, LoadNameTable clears them
  MemoryFileSystem file_system;
  file_system.AddFile("L.LST", bytes);
  NoRequests check;
  std::optional<int> error;
  try {
    LoadNameTable(file_system, check, "C:\\L.LST", table, nullptr);
  } catch (const RunStop& stop) {
    error = stop.number;
  }
  Require(file_system.OpenHandles().empty(), "the listing is left open");
  const std::size_t read = expected.keys.size();
  if (read == kMaxItems) {
    Require(error == run_error::kSubscriptOutOfRange, "a 3001st item is not 9");
    Require(table.LineCount == 3001.0f, "LineCount is not 3001 at the 3001st item");
  } else {
    Require(error == expected.error, "the load stops otherwise than the reader");
    Require(table.LineCount == static_cast<float>(read), "LineCount is not the items read");
  }
  Require(table.slots[0].empty(), "slot 0 was written");
  for (std::size_t slot = 1; slot <= kSlots; ++slot) {
    const std::string& want = slot <= std::min(read, kSlots) ? expected.keys[slot - 1] : kEmpty;
    RequireThat(table.slots[slot] == want,
                [&] { return "slot " + std::to_string(slot) + " holds another key"; });
  }
  if (error) return;
  // The index answers as exact equality with slots 1 to LineCount does: for each key, and for
  // each key changed in its last byte.
  const std::set<std::string> keys(table.slots.begin() + 1, table.slots.begin() + 1 + read);
  for (std::size_t slot = 1; slot <= read; ++slot) {
    std::string name = table.slots[slot];
    for (int variant = 0; variant < 2; ++variant) {
      if (variant == 1 && !name.empty()) name.back() = static_cast<char>(name.back() ^ 1);
      std::int16_t found = -1;
      IsNameListed(table, name, found);
      RequireThat(found == (keys.count(name) != 0 ? 1 : 0),
                  [&] { return "the index and the slots differ on " + Printable(name); });
    }
  }
}

// The input with `text` put before byte `at`.
std::string Inserted(std::string_view bytes, std::size_t at, std::string_view text) {
  std::string out(bytes.substr(0, at));
  out += text;
  out += bytes.substr(at);
  return out;
}

// A comma or CR LF put anywhere from the start of an item's reading to its end leaves every
// key before that item as it was.
void CheckInsertions(std::string_view bytes, const ModelOutcome& model, const Outcome& outcome,
                     std::uint64_t& choice) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [begin, end) of each item
  for (const ModelItem& item : model.items) ranges.emplace_back(item.begin, item.end);
  if (model.error) {
    ranges.emplace_back(model.error_begin, std::min(bytes.find('\x1A'), bytes.size()));
  }
  if (ranges.empty()) return;
  for (int round = 0; round < 2; ++round) {
    const std::size_t item = NextChoice(choice) % ranges.size();
    const auto [begin, end] = ranges[item];
    const std::size_t at = begin + NextChoice(choice) % std::max<std::size_t>(end - begin, 1);
    const std::string_view text = round == 0 ? "," : "\r\n";
    const std::string changed = Inserted(bytes, at, text);
    const Outcome after = ReadAll(changed, ListingReader::kDefaultBufferSize, 4096);
    Require(after.keys.size() >= item, "keys before an insertion were lost");
    RequireThat(std::equal(outcome.keys.begin(), outcome.keys.begin() + item, after.keys.begin()),
                [&] {
                  return "an insertion at " + std::to_string(at) +
                         " changed a key before it: " + Describe(after);
                });
    RequireThat(after == FromModel(ReadListingModel(changed, kMaxItems)), [&] {
      return "the reader and the model differ after an insertion: " + Describe(after);
    });
  }
}

// The input with one of its bytes repeated many times over, handed out without holding it.
class ExpandedSource : public ByteSource {
 public:
  ExpandedSource(std::string_view bytes, std::size_t at, std::size_t repeat)
      : head_(bytes.substr(0, at)), filler_(bytes[at]), repeat_(repeat), tail_(bytes.substr(at)) {}

  std::size_t ReadSome(std::span<char> buffer) override {
    peak_ = std::max(peak_, HeapBytesInUse());
    std::size_t n = 0;
    while (n < buffer.size() && position_ < head_.size() + repeat_ + tail_.size()) {
      const std::size_t count = Piece(buffer.subspan(n));
      n += count;
      position_ += count;
    }
    return n;
  }
  std::size_t Peak() const { return peak_; }

 private:
  // Copies from the part the position is in; gives the count copied.
  std::size_t Piece(std::span<char> out) const {
    if (position_ < head_.size()) {
      const std::size_t count = std::min(out.size(), head_.size() - position_);
      std::memcpy(out.data(), head_.data() + position_, count);
      return count;
    }
    if (position_ < head_.size() + repeat_) {
      const std::size_t count = std::min(out.size(), head_.size() + repeat_ - position_);
      std::memset(out.data(), filler_, count);
      return count;
    }
    const std::size_t at = position_ - head_.size() - repeat_;
    const std::size_t count = std::min(out.size(), tail_.size() - at);
    std::memcpy(out.data(), tail_.data() + at, count);
    return count;
  }

  std::string_view head_;
  char filler_;
  std::size_t repeat_;
  std::string_view tail_;
  std::size_t position_ = 0;
  std::size_t peak_ = 0;
};

// An item made 16 KiB longer costs the reader no memory beyond its buffer of 256 bytes: it keeps
// only what can still become part of a key.
void CheckMemoryBound(std::string_view bytes, std::uint64_t& choice) {
  if (bytes.empty()) return;
  constexpr std::size_t kRepeat = 16 * 1024;
  constexpr std::size_t kBuffer = 256;
  constexpr std::size_t kSlack = 4096;
  const std::size_t at = NextChoice(choice) % bytes.size();
  const std::size_t before = HeapBytesInUse();
  ExpandedSource source(bytes, at, kRepeat);
  std::size_t items = 0;
  {
    ListingReader reader(source, kBuffer);
    try {
      while (items < kMaxItems && !reader.AtEnd()) {
        const std::string key = reader.ReadItemKey();
        Require(key.size() <= ListingReader::kKeyLength, "a key longer than 12");
        ++items;
      }
    } catch (const RunStop& stop) {
      Require(stop.number == run_error::kInputPastEndOfFile, "a stop other than 62");
    }
  }
  const std::size_t grown = source.Peak() > before ? source.Peak() - before : 0;
  RequireThat(grown <= kBuffer + kSlack,
              [&] { return "reading a long item held " + std::to_string(grown) + " heap bytes"; });
}

}  // namespace

void CheckListingReader(std::string_view bytes) {
  const ModelOutcome model = ReadListingModel(bytes, kMaxItems);
  const Outcome expected = FromModel(model);
  const Outcome outcome = ReadAll(bytes, ListingReader::kDefaultBufferSize, 4096);
  RequireThat(outcome == expected, [&] {
    return "the reader gives " + Describe(outcome) + ", the rules give " + Describe(expected) +
           " for " + Printable(bytes);
  });
  for (const std::string& key : outcome.keys) {
    Require(key.size() <= ListingReader::kKeyLength, "a key longer than 12");
    Require(key.find('\0') == std::string::npos, "a NUL in a key");
    Require(key.find('\x1A') == std::string::npos, "a Ctrl-Z in a key");
  }

  std::uint64_t choice = InputHash(bytes);
  const std::size_t picked_buffer = 1 + NextChoice(choice) % 40;
  const std::size_t picked_chunk = 1 + NextChoice(choice) % 40;
  const std::pair<std::size_t, std::size_t> sizes[] = {
      {1, 1}, {2, 3}, {3, 1}, {13, 7}, {64, 4096}, {picked_buffer, picked_chunk}};
  for (const auto& [buffer_size, chunk_size] : sizes) {
    const std::size_t buffer = buffer_size;
    const std::size_t chunk = chunk_size;
    RequireThat(ReadAll(bytes, buffer, chunk) == outcome, [&] {
      return "buffer " + std::to_string(buffer) + " chunk " + std::to_string(chunk) +
             " gives other keys";
    });
  }

  CheckLoad(bytes, outcome);
  CheckInsertions(bytes, model, outcome, choice);
  CheckMemoryBound(bytes, choice);
}

}  // namespace velto::fuzz
