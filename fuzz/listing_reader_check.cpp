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
#include "platform/dos_names.h"
#include "platform/memory/file_system_memory.h"
#include "property.h"
#include "reconcile/listing_reader.h"
#include "reconcile/name_table.h"

namespace velto::fuzz {
namespace {

// An input of fuzzing size never fills the table: the load stops only as the reader does.
const std::size_t kMaxItems = NameTable::kCapacity + 1;

// The name of a listing loaded before the input's, into the same table.
constexpr std::string_view kForgotten = "FORGOTTEN.QQQ";

// What reading to the end gives: the items, or the error that stopped it after them.
struct Outcome {
  std::vector<ListingItem> items;
  std::optional<int> error;
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& outcome) {
  std::string text = "{";
  for (const ListingItem& item : outcome.items) {
    text += " [" + Printable(item.key) + " " + Printable(item.head) +
            (item.place == ItemPlace::BeginsLine ? " line" : "") + "]";
  }
  if (outcome.error) text += " error " + std::to_string(*outcome.error);
  return text + " }";
}

// Whether the reader's outcome is the model's, item by item.
bool Agrees(const Outcome& outcome, const ModelOutcome& model) {
  const auto same = [](const ListingItem& item, const ModelItem& rule) {
    return item.key == rule.key && item.head == rule.head && item.after_key == rule.after_key &&
           (item.place == ItemPlace::BeginsLine) == rule.begins_line;
  };
  return outcome.error == model.error && std::equal(outcome.items.begin(), outcome.items.end(),
                                                    model.items.begin(), model.items.end(), same);
}

Outcome FromModel(const ModelOutcome& model) {
  Outcome outcome;
  outcome.items.reserve(model.items.size());
  for (const ModelItem& item : model.items) {
    outcome.items.push_back({item.key, item.head,
                             item.begins_line ? ItemPlace::BeginsLine : ItemPlace::InLine,
                             item.after_key});
  }
  outcome.error = model.error;
  return outcome;
}

// Reads items as the load does, with room made for `expected` of them.
Outcome ReadAll(std::string_view bytes, std::size_t buffer_size, std::size_t chunk,
                std::size_t expected) {
  MemoryByteSource source(std::string(bytes), chunk);
  ListingReader reader(source, buffer_size);
  Outcome outcome;
  outcome.items.reserve(expected);
  try {
    while (outcome.items.size() < kMaxItems && !reader.AtEnd()) {
      outcome.items.push_back(reader.ReadItem());
    }
  } catch (const RunStop& stop) {
    outcome.error = Number(stop.error);
  }
  return outcome;
}

// The load statement by statement, with nothing pending at any of them.
class NoRequests : public StatementCheck {
 public:
  void Before(Statement) override {}
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The names of the walk's form that the items suggest: each key, bare and padded to 12, and
// each start of a head that a blank, a tab or its end follows (two words with two blanks
// between them and a name that ends in a blank among them), of every item whether it begins a
// line or not; as read, and changed in their last byte so that most are not listed.
std::vector<std::string> NamesToTry(const std::vector<ModelItem>& items, std::uint64_t& choice) {
  std::vector<std::string> names;
  names.reserve(2 * 4 * (2 + 7));  // both forms of 4 items' 2 keys and 7 starts at the most
  const std::size_t step = items.size() / 4 + 1;  // 4 items at the most: others, other inputs
  for (std::size_t at = NextChoice(choice) % step; at < items.size(); at += step) {
    const ModelItem& item = items[at];
    names.push_back(item.key);
    std::string key = item.key;
    key.resize(ListingReader::kKeyLength, ' ');
    names.push_back(key);
    const std::string& head = item.head;
    const auto is_end = [&head](std::size_t end) {
      return end == head.size() || head[end] == ' ' || head[end] == '\t';
    };
    std::size_t ends = 0;
    for (std::size_t end = 1; end <= head.size(); ++end) ends += is_end(end) ? 1 : 0;
    // Six of them at the most, spread over the head, its first and its last among them.
    const std::size_t every = (ends + 5) / 6;
    for (std::size_t end = 1, at = 0; end <= head.size(); ++end) {
      if (!is_end(end)) continue;
      if (at % every == 0 || at + 1 == ends) names.push_back(head.substr(0, end));
      ++at;
    }
  }
  const std::size_t tried = names.size();
  for (std::size_t at = 0; at < tried; ++at) {
    std::string changed = names[at];
    if (!changed.empty()) changed.back() = static_cast<char>(changed.back() ^ 1);
    names.push_back(std::move(changed));
  }
  return names;
}

// LoadNameTable over the bytes as file C:\L.LST into `table`: every key stored, the file
// closed on every way out, the lookup agreeing with the rules item by item, in capitals and
// small letters, and for a look-alike by its spelling alone.
void CheckLoad(std::string_view bytes, const ModelOutcome& expected, const ListedModel& rules,
               std::uint64_t& choice, NameTable& table) {
  MemoryFileSystem file_system;
  file_system.AddFile("L.LST", bytes);
  file_system.AddFile("F.LST", std::string(kForgotten) + "  1  01-01-90\r\n");
  NoRequests check;
  // A load forgets the items of the one before it (one input in four loads one before).
  const bool forgets = NextChoice(choice) % 4 == 0;
  if (forgets) LoadNameTable(file_system, check, "C:\\F.LST", table, nullptr);
  std::optional<int> error;
  try {
    LoadNameTable(file_system, check, "C:\\L.LST", table, nullptr);
  } catch (const RunStop& stop) {
    error = Number(stop.error);
  }
  Require(file_system.OpenHandles().empty(), "the listing is left open");
  Require(error == expected.error, "the load stops otherwise than the reader");
  // Every item read is stored, a stop included: each 12-character key that cuts no word lists
  // its name.
  for (const ModelItem& item : expected.items) {
    if (item.key.size() != ListingReader::kKeyLength) continue;
    const auto in_word = [](char c) { return c != ' ' && c != '\t'; };
    if (in_word(item.key.back()) && item.after_key != '\0' && in_word(item.after_key)) continue;
    std::string upper = item.key;  // 12 characters: no room taken
    for (char& c : upper) c = AsciiUpper(c);
    RequireThat(IsNameListed(table, upper),
                [&] { return "the key " + Printable(item.key) + " lists no name"; });
  }
  if (error) return;
  RequireThat(!forgets || IsNameListed(table, kForgotten) == rules.Lists(kForgotten, false),
              [] { return "the load kept a name of the listing loaded before it"; });
  // Each name in capitals, and by turns in small letters or as a look-alike (the two texts
  // keep their room from name to name).
  const std::vector<std::string> names = NamesToTry(expected.items, choice);
  std::string upper;
  std::string lower;
  for (std::size_t at = 0; at < names.size(); ++at) {
    const std::string& name = names[at];
    upper = name;
    for (char& c : upper) c = AsciiUpper(c);
    const bool listed = rules.Lists(upper, false);
    RequireThat(IsNameListed(table, upper) == listed,
                [&] { return "the lookup and the rules differ on " + Printable(upper); });
    if (at % 2 == 0) {
      lower = upper;
      for (char& c : lower) c = Lower(c);
      RequireThat(IsNameListed(table, lower) == listed,
                  [&] { return "small letters change the lookup of " + Printable(upper); });
    } else if (!name.empty()) {
      // The same name as a look-alike, spelled as read: listed only by its own spelling.
      RequireThat(IsNameListed(table, upper, name) == rules.Lists(name, true), [&] {
        return "the look-alike rule and the lookup differ on " + Printable(name);
      });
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

// A comma, CR LF, CR or LF put anywhere from the start of an item's reading to its end leaves
// every item before that item as it was.
void CheckInsertions(std::string_view bytes, const ModelOutcome& model, const Outcome& outcome,
                     std::uint64_t& choice) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [begin, end) of each item
  for (const ModelItem& item : model.items) ranges.emplace_back(item.begin, item.end);
  if (model.error) {
    ranges.emplace_back(model.error_begin, std::min(bytes.find('\x1A'), bytes.size()));
  }
  if (ranges.empty()) return;
  // One of the four ends, by the input's pick.
  static constexpr std::string_view kEnds[] = {",", "\r\n", "\r", "\n"};
  {
    const std::string_view text = kEnds[NextChoice(choice) % std::size(kEnds)];
    const std::size_t item = NextChoice(choice) % ranges.size();
    const auto [begin, end] = ranges[item];
    const std::size_t at = begin + NextChoice(choice) % std::max<std::size_t>(end - begin, 1);
    const std::string changed = Inserted(bytes, at, text);
    const ModelOutcome model_after = ReadListingModel(changed, kMaxItems);
    const Outcome after =
        ReadAll(changed, ListingReader::kDefaultBufferSize, 4096, model_after.items.size());
    Require(after.items.size() >= item, "items before an insertion were lost");
    RequireThat(
        std::equal(outcome.items.begin(), outcome.items.begin() + item, after.items.begin()), [&] {
          return "an insertion at " + std::to_string(at) +
                 " changed an item before it: " + Describe(after);
        });
    RequireThat(Agrees(after, model_after), [&] {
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

// An item made 2 KiB longer costs the reader no memory beyond its buffer of 256 bytes and 1 KiB
// of its item's texts: it keeps only what can still become part of a key or a head.
void CheckMemoryBound(std::string_view bytes, std::uint64_t& choice) {
  if (bytes.empty()) return;
  constexpr std::size_t kRepeat = 2 * 1024;
  constexpr std::size_t kBuffer = 256;
  constexpr std::size_t kSlack = 1024;
  const std::size_t at = NextChoice(choice) % bytes.size();
  const std::size_t before = HeapBytesInUse();
  ExpandedSource source(bytes, at, kRepeat);
  std::size_t items = 0;
  {
    ListingReader reader(source, kBuffer);
    try {
      while (items < kMaxItems && !reader.AtEnd()) {
        const ListingItem& item = reader.ReadItem();
        Require(item.key.size() <= ListingReader::kKeyLength, "a key longer than 12");
        Require(item.head.size() <= ListingReader::kHeadLength, "a head longer than 256");
        ++items;
      }
    } catch (const RunStop& stop) {
      Require(Number(stop.error) == Number(RunError::InputPastEndOfFile), "a stop other than 62");
    }
  }
  const std::size_t grown = source.Peak() > before ? source.Peak() - before : 0;
  RequireThat(grown <= kBuffer + kSlack,
              [&] { return "reading a long item held " + std::to_string(grown) + " heap bytes"; });
}

}  // namespace

void CheckListingReader(std::string_view bytes) {
  const ModelOutcome model = ReadListingModel(bytes, kMaxItems);
  const Outcome outcome =
      ReadAll(bytes, ListingReader::kDefaultBufferSize, 4096, model.items.size());
  RequireThat(Agrees(outcome, model), [&] {
    return "the reader gives " + Describe(outcome) + ", the rules give " +
           Describe(FromModel(model)) + " for " + Printable(bytes);
  });
  for (const ListingItem& item : outcome.items) {
    Require(item.key.size() <= ListingReader::kKeyLength, "a key longer than 12");
    Require(item.head.size() <= ListingReader::kHeadLength, "a head longer than 256");
    for (const std::string_view text : {std::string_view(item.key), std::string_view(item.head)}) {
      Require(text.find('\0') == std::string::npos, "a NUL in an item");
      Require(text.find('\x1A') == std::string::npos, "a Ctrl-Z in an item");
    }
  }

  // The load reads a listing that begins with a UTF-16 mark as its UTF-8 text. Its table has
  // room for its rests in memory or none, by the input's pick (by its hash, so that it replays
  // alike): without, it reads every rest back from the listing. Kept from input to input, each
  // table keeps its storage, so that an input takes no new block of it (and frees what it
  // takes besides).
  std::uint64_t choice = InputHash(bytes);
  const bool utf16 = IsUtf16Listing(bytes);
  const ModelOutcome decoded =
      utf16 ? ReadListingModel(ListingText(bytes), kMaxItems) : ModelOutcome{};
  const ModelOutcome& loaded = utf16 ? decoded : model;
  const ListedModel rules(loaded.items);
  static NameTable roomy;
  static NameTable reading_back(NameTable::kCapacity, 0);
  NameTable& table = NextChoice(choice) % 2 == 0 ? roomy : reading_back;
  CheckLoad(bytes, loaded, rules, choice, table);
  table.Clear();

  // Then, for one input in two, one of the reader's other properties, by the input's pick;
  // over the inputs, all.
  switch (NextChoice(choice) % 6) {
    case 0: {
      // Read again at other buffer and chunk sizes: one of the small fixed pairs that put every
      // byte on a boundary, or a pair drawn from 1 to 40.
      const std::pair<std::size_t, std::size_t> sizes[] = {
          {1, 1},  {2, 3},     {3, 1},
          {13, 7}, {64, 4096}, {1 + NextChoice(choice) % 40, 1 + NextChoice(choice) % 40}};
      const std::size_t pick = NextChoice(choice) % std::size(sizes);
      const std::size_t buffer = sizes[pick].first;
      const std::size_t chunk = sizes[pick].second;
      RequireThat(ReadAll(bytes, buffer, chunk, outcome.items.size()) == outcome, [&] {
        return "buffer " + std::to_string(buffer) + " chunk " + std::to_string(chunk) +
               " gives other keys";
      });
      break;
    }
    case 1:
      CheckInsertions(bytes, model, outcome, choice);
      break;
    case 2:
      CheckMemoryBound(bytes, choice);
      break;
    default:
      break;
  }
}

}  // namespace velto::fuzz
