#include "reconcile/listing_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"

namespace velto {
namespace {

using namespace std::string_literals;  // "\0" inside literals

// What reading a listing to its end gives: the keys in order, or the run-time error that
// stopped it after the keys before it.
struct Outcome {
  std::vector<std::string> keys;
  std::optional<int> error;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "{";
  for (const std::string& key : outcome.keys) {
    *os << " [";
    for (const unsigned char c : key) {
      if (c < 32 || c > 126) {
        *os << "\\x" << std::hex << static_cast<int>(c) << std::dec;
      } else {
        *os << c;
      }
    }
    *os << "]";
  }
  if (outcome.error) *os << " error " << *outcome.error;
  *os << " }";
}

// Every item to the end, key and head, or the run-time error that stopped the reading.
struct ItemOutcome {
  std::vector<ListingItem> items;
  std::optional<int> error;
  bool operator==(const ItemOutcome&) const = default;
};

ItemOutcome ReadAllItems(ByteSource& source, std::size_t buffer_size) {
  ItemOutcome outcome;
  ListingReader reader(source, buffer_size);
  try {
    while (!reader.AtEnd()) outcome.items.push_back(reader.ReadItem());
  } catch (const RunStop& stop) {
    outcome.error = Number(stop.error);
  }
  return outcome;
}

ItemOutcome ReadAllItems(const std::string& bytes, std::size_t buffer_size = 4096,
                         std::size_t chunk = 4096) {
  MemoryByteSource source(bytes, chunk);
  return ReadAllItems(source, buffer_size);
}

}  // namespace

void PrintTo(const ListingItem& item, std::ostream* os) {
  *os << "[" << ::testing::PrintToString(item.key) << " " << ::testing::PrintToString(item.head)
      << (item.place == ItemPlace::BeginsLine ? " line" : "") << " after "
      << ::testing::PrintToString(item.after_key) << "]";
}

namespace {

void PrintTo(const ItemOutcome& outcome, std::ostream* os) {
  *os << "{";
  for (const ListingItem& item : outcome.items) PrintTo(item, os);
  if (outcome.error) *os << " error " << *outcome.error;
  *os << " }";
}

// The keys alone.
Outcome ReadAll(const std::string& bytes) {
  const ItemOutcome read = ReadAllItems(bytes);
  Outcome outcome{{}, read.error};
  for (const ListingItem& item : read.items) outcome.keys.push_back(item.key);
  return outcome;
}

struct ReadingCase {
  const char* rule;
  std::string bytes;
  std::vector<std::string> keys;
};

const ReadingCase kReadingCases[] = {
    {"an empty file has no item", "", {}},
    {"a Ctrl-Z first ends the file",
     "\x1A"
     "FOO.ZIP\r\n",
     {}},
    {"a name padded to 12 columns", "FOO.ZIP     1234 01-01-90 Test\r\n", {"FOO.ZIP     "}},
    {"a short name alone is its own key", "FOO.ZIP\r\n", {"FOO.ZIP"}},
    {"trailing blanks go", "FOO.ZIP   \r\n", {"FOO.ZIP"}},
    {"a key of exactly 12 characters", "ABCDEFGH.TXT\r\n", {"ABCDEFGH.TXT"}},
    {"an item of 13 keeps 12", "ABCDEFGHIJKLM\r\n", {"ABCDEFGHIJKL"}},
    {"leading blanks go before the 12 are taken", "  FOO.ZIP     1234\r\n", {"FOO.ZIP     "}},
    {"small letters stay", "foo.zip\r\n", {"foo.zip"}},
    {"a long name keeps 12", "linux-6.1.tar.xz  1234\r\n", {"linux-6.1.ta"}},
    {"a comma ends the item", "FOO.ZIP     12 A file, really\r\n", {"FOO.ZIP     ", "really"}},
    {"an empty line is an empty item", "\r\n", {""}},
    {"blanks and a line end are an empty item", "   \r\n", {""}},
    {"a last line without line end", "A\r\nB", {"A", "B"}},
    {"a Ctrl-Z after the last line end",
     "A\r\n\x1A"
     "B\r\n",
     {"A"}},
    {"a Ctrl-Z inside a line ends item and file",
     "AB\x1A"
     "CD\r\nE",
     {"AB"}},
    {"lines ended by CR LF", "A\r\nB\r\nC\r\n", {"A", "B", "C"}},
    {"lines ended by CR alone", "A\rB\rC", {"A", "B", "C"}},
    {"lines ended by LF alone", "A\nB\nC\n", {"A", "B", "C"}},
    {"LF CR is two line ends, an empty item between", "A\n\rB", {"A", "", "B"}},
    {"line ends of every kind in one listing", "A\r\nB\nC\rD\n\rE", {"A", "B", "C", "D", "", "E"}},
    {"an LF then the end ends the item", "A\n", {"A"}},
    {"CR CR LF: the second CR begins an item", "A\r\r\n", {"A", ""}},
    {"a CR takes one LF only", "A\r\n\nB\r\n", {"A", "", "B"}},
    {"blanks before an LF go", "FOO.ZIP   \nBAR\n", {"FOO.ZIP", "BAR"}},
    {"a byte order mark at the start is skipped",
     "\xEF\xBB\xBF"
     "FOO.ZIP\r\n",
     {"FOO.ZIP"}},
    {"a byte order mark alone is an empty file", "\xEF\xBB\xBF", {}},
    {"a byte order mark, then a Ctrl-Z",
     "\xEF\xBB\xBF\x1A"
     "A",
     {}},
    {"a byte order mark, then a quoted item",
     "\xEF\xBB\xBF"
     "\"A,B\"",
     {"A,B"}},
    {"a byte order mark at a later line's start is skipped (listings joined with cat)",
     "A\r\n\xEF\xBB\xBF"
     "B\n\xEF\xBB\xBF"
     "C",
     {"A", "B", "C"}},
    {"byte order marks one after another at a line start",
     "\xEF\xBB\xBF\xEF\xBB\xBF"
     "A\r\n",
     {"A"}},
    {"a byte order mark alone on a later line is no item", "A\r\n\xEF\xBB\xBF", {"A"}},
    {"a byte order mark after a comma is text",
     "A,\xEF\xBB\xBF"
     "B",
     {"A",
      "\xEF\xBB\xBF"
      "B"}},
    {"a byte order mark after leading blanks is text",
     " \xEF\xBB\xBF"
     "B",
     {"\xEF\xBB\xBF"
      "B"}},
    {"two thirds of a byte order mark are text",
     "\xEF\xBB"
     "A",
     {"\xEF\xBB"
      "A"}},
    {"a NUL inside a key is dropped", "A\0B\r\n"s, {"AB"}},
    {"a NUL after a line end begins an item", "A\r\n\0"s, {"A", ""}},
    {"commas one after another", "A,B,\r\n", {"A", "B", ""}},
    {"a comma at the very end", "A,", {"A"}},
    {"tabs stay at the end, not at the front", "\t A \t \r\n", {"A \t"}},
    {"a quote inside an unquoted item stays", "AB\"C\"D\r\n", {"AB\"C\"D"}},
    {"blanks inside stay", "A  B  \r\n", {"A  B"}},
    {"a quoted item", "\"FOO.ZIP  \"\r\n", {"FOO.ZIP  "}},
    {"a comma inside quotes", "\"A,B\",C\r\n", {"A,B", "C"}},
    {"line ends inside quotes", "\"A\r\nB\nC\rD\"\r\nE", {"A\r\nB\nC\rD", "E"}},
    {"a Ctrl-Z inside quotes",
     "\"AB\x1A"
     "CD\"\r\nE",
     {"AB"}},
    {"a NUL inside quotes", "\"A\0B\""s, {"AB"}},
    {"no closing quote: to the end", "\"ABC", {"ABC"}},
    {"a long quoted item keeps 12", "\"ABCDEFGHIJKLMNOP\"", {"ABCDEFGHIJKL"}},
    {"blanks after the closing quote, then a comma", "\"AB\"   ,C", {"AB", "C"}},
    {"other text after the closing quote begins an item", "\"AB\"  X\r\n", {"AB", "X"}},
    {"after the closing quote a CR takes one LF", "\"AB\"\r\r\n", {"AB", ""}},
    {"an LF after the closing quote ends the line", "\"AB\"\nC\r\n", {"AB", "C"}},
    {"after the closing quote LF CR is two line ends", "\"AB\"\n\rC", {"AB", "", "C"}},
    {"a quote after a tab", "\t\"AB\"CD\r\n", {"AB"}},
    {"a quote after a tab, no closing quote", "\t\"ABC   \r\n", {"ABC"}},
    {"a quote after a tab keeps 12", "\t\"ABCDEFGHIJKLMNOP\r\n", {"ABCDEFGHIJKL"}},
    {"a quote after a line feed begins a quoted item", "\n\"AB\"CD\r\n", {"", "AB", "CD"}},
    {"a quote after a dropped NUL", " \0\"AB\"CD\r\n"s, {"AB"}},
    {"a quote after a tab: a comma still ends it", "\t\"A,B\"\r\n", {"A", "B\""}},
    {"blanks quoted after a tab", "\t\"" + std::string(20, ' ') + "\"", {std::string(12, ' ')}},
};

TEST(ListingReader, ReadsEachItemByTheRules) {
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ReadAll(c.bytes), (Outcome{c.keys, std::nullopt}));
  }
}

// Every byte that ends or changes an item, at every place within and around a word of eight
// bytes of the buffer, and ahead of bytes above 127: the item's bytes up to it, no more.
TEST(ListingReader, AnItemEndsAtItsFirstEndWhereverItStands) {
  struct End {
    std::string bytes;              // what follows the item's text
    std::vector<std::string> keys;  // the keys after the first item's
  };
  const std::vector<End> ends = {{",B\r\n", {"B"}},
                                 {"\r\nB", {"B"}},
                                 {"\nB", {"B"}},
                                 {"\rB", {"B"}},
                                 {"\x1A"
                                  "B",
                                  {}},
                                 {std::string("\0C\r\nB", 5), {"B"}}};  // a NUL is dropped
  for (const End& end : ends) {
    for (std::size_t length = 1; length <= 20; ++length) {
      const std::string text = std::string(length - 1, '\xE9') + "x";
      SCOPED_TRACE(::testing::PrintToString(text + end.bytes));
      const ItemOutcome read = ReadAllItems(text + end.bytes);
      ASSERT_FALSE(read.error);
      ASSERT_EQ(read.items.size(), end.keys.size() + 1);
      const std::string whole = end.bytes[0] == '\0' ? text + "C" : text;
      EXPECT_EQ(read.items[0].key, whole.substr(0, 12));
      EXPECT_EQ(read.items[0].head, whole);
      for (std::size_t at = 0; at < end.keys.size(); ++at) {
        EXPECT_EQ(read.items[at + 1].key, end.keys[at]);
      }
    }
  }
}

TEST(ListingReader, EndWhileOnlyBlanksIs62) {
  const ReadingCase cases[] = {
      {"a last line of three blanks", "   ", {}},
      {"after an item", "A\r\n   ", {"A"}},
      {"after an LF", "A\n   ", {"A"}},
      {"after a byte order mark", "\xEF\xBB\xBF   ", {}},
      {"blanks before a Ctrl-Z",
       "A\r\n  \x1A"
       "B\r\n",
       {"A"}},
      {"blanks after a comma", "A,  ", {"A"}},
      {"blanks after a closing quote's comma", "\"A\",  ", {"A"}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ReadAll(c.bytes), (Outcome{c.keys, Number(RunError::InputPastEndOfFile)}));
  }
}

TEST(ListingReader, EndTestDoesNotConsume) {
  MemoryByteSource source("AB\r\nCD");
  ListingReader reader(source, 1);
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadItem().key, "AB");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadItem().key, "CD");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.AtEnd());
}

// Counts the calls so that a test can see the reader does not ask for every byte.
class CountingSource : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  std::size_t ReadSome(std::span<char> buffer) override {
    ++calls;
    return MemoryByteSource::ReadSome(buffer);
  }
  int calls = 0;
};

TEST(ListingReader, ReadsThroughItsBuffer) {
  std::string listing;
  for (int i = 0; i < 1000; ++i) listing += "FILE" + std::to_string(i) + ".ZIP     1024\r\n";
  CountingSource source(listing, listing.size());
  const ItemOutcome outcome = ReadAllItems(source, 4096);
  EXPECT_EQ(outcome.items.size(), 1000u);
  EXPECT_LE(source.calls, static_cast<int>(listing.size() / 4096 + 2));
}

TEST(ListingReader, HeadIsTheItemAfterItsLeadingBlanksAndTabs) {
  struct HeadCase {
    const char* rule;
    std::string bytes;
    ListingItem item;
  };
  const HeadCase cases[] = {
      {"a short item", "FOO.ZIP\r\n", {"FOO.ZIP", "FOO.ZIP"}},
      {"a long name and the rest of its line",
       "linux-6.1.tar.xz  1234 Kernel\n",
       {"linux-6.1.ta", "linux-6.1.tar.xz  1234 Kernel", ItemPlace::BeginsLine, 'r'}},
      {"leading blanks and tabs, a tab after the name",
       " \t linux-6.1.tar.xz\t1\r\n",
       {"linux-6.1.ta", "linux-6.1.tar.xz\t1", ItemPlace::BeginsLine, 'r'}},
      {"trailing blanks go",
       "a-long-file-name.txt    \r\n",
       {"a-long-file-", "a-long-file-name.txt", ItemPlace::BeginsLine, 'n'}},
      {"a quoted item keeps its blanks in the key, not at the head's front",
       "\" \tlong name with blanks.zip \"\r\n",
       {" \tlong name ", "long name with blanks.zip ", ItemPlace::BeginsLine, 'w'}},
      {"a quote after a tab",
       "\t\"  long-quoted-name.zip\" rest\r\n",
       {"  long-quote", "long-quoted-name.zip", ItemPlace::BeginsLine, 'd'}},
      {"a head keeps 256 characters",
       std::string(300, 'x') + "\r\n",
       {std::string(12, 'x'), std::string(256, 'x'), ItemPlace::BeginsLine, 'x'}},
      {"blanks inside count toward the 256",
       "N" + std::string(300, ' ') + "X\r\n",
       {"N" + std::string(11, ' '), "N" + std::string(255, ' '), ItemPlace::BeginsLine, ' '}},
      {"a quoted item of blanks has an empty head",
       "\"" + std::string(20, ' ') + "\"",
       {std::string(12, ' '), "", ItemPlace::BeginsLine, ' '}},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ReadAllItems(c.bytes).items.front(), c.item);
  }
}

TEST(ListingReader, TellsWhichItemsBeginALine) {
  const ItemOutcome outcome = ReadAllItems("A,B\r\nC\n\"D\" E\r\n\"F\"\nG,\"H\"\rI\r\n\"J\",K");
  std::string places;
  for (const ListingItem& item : outcome.items) {
    places += item.key + (item.place == ItemPlace::BeginsLine ? "^" : "-");
  }
  EXPECT_EQ(places, "A^B-C^D^E-F^G^H-I^J^K-");
}

// A line far longer than any buffer: a first part, `filler` bytes of one kind, a last part;
// made as it is read, never held whole.
class LongLineSource : public ByteSource {
 public:
  LongLineSource(std::string head, char filler, std::size_t count, std::string tail)
      : head_(std::move(head)), filler_(filler), count_(count), tail_(std::move(tail)) {}
  std::size_t ReadSome(std::span<char> buffer) override {
    std::size_t n = 0;
    while (n < buffer.size() && position_ < head_.size() + count_ + tail_.size()) {
      const std::size_t at = position_++;
      buffer[n++] = at < head_.size()            ? head_[at]
                    : at < head_.size() + count_ ? filler_
                                                 : tail_[at - head_.size() - count_];
    }
    return n;
  }

 private:
  std::string head_;
  char filler_;
  std::size_t count_;
  std::string tail_;
  std::size_t position_ = 0;
};

TEST(ListingReader, LongLinesKeepTheirKeysAndHeads) {
  constexpr std::size_t kLong = std::size_t{64} << 20;
  {
    LongLineSource source("\tXY", ' ', kLong, "Z\r\nNEXT");
    EXPECT_EQ(
        ReadAllItems(source, 4096),
        (ItemOutcome{{{"XY          ", "XY" + std::string(254, ' '), ItemPlace::BeginsLine, ' '},
                      {"NEXT", "NEXT"}},
                     std::nullopt}));
  }
  {
    LongLineSource source("  XY", ' ', kLong, "\n");
    EXPECT_EQ(ReadAllItems(source, 4096), (ItemOutcome{{{"XY", "XY"}}, std::nullopt}));
  }
  {
    LongLineSource source("\t\"AB", 'q', kLong, "\"");
    EXPECT_EQ(
        ReadAllItems(source, 4096),
        (ItemOutcome{{{"ABqqqqqqqqqq", "AB" + std::string(254, 'q'), ItemPlace::BeginsLine, 'q'}},
                     std::nullopt}));
  }
  {
    LongLineSource source("\"", ' ', kLong, "long-name-after-blanks.zip\"");
    EXPECT_EQ(ReadAllItems(source, 4096),
              (ItemOutcome{{{std::string(12, ' '), "long-name-after-blanks.zip",
                             ItemPlace::BeginsLine, ' '}},
                           std::nullopt}));
  }
}

// Bytes that never end and never end an item, as /dev/zero gives them.
class EndlessNuls : public ByteSource {
 public:
  std::size_t ReadSome(std::span<char> buffer) override {
    ++calls;
    std::fill(buffer.begin(), buffer.end(), '\0');
    return buffer.size();
  }
  int calls = 0;
};

TEST(ListingReader, RunsItsHookBeforeEveryRead) {
  struct Stopped {};
  EndlessNuls source;
  int hooks = 0;
  ListingReader reader(source, 64, [&] {
    if (++hooks == 100) throw Stopped{};
  });
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_THROW(reader.ReadItem(), Stopped);
  EXPECT_EQ(hooks, 100);
  EXPECT_EQ(source.calls, 99);
}

// The rules applied to whole items held in memory, item text in full, as a check on the reader
// that keeps only the front of each item.
class WholeItemReader {
 public:
  explicit WholeItemReader(const std::string& bytes)
      : bytes_(bytes), end_(std::min(bytes.find('\x1A'), bytes.size())) {}

  ItemOutcome ReadAll() {
    ItemOutcome outcome;
    for (;;) {
      if (line_start_) SkipByteOrderMarks();
      if (Peek() == kEnd) break;
      if (!ReadItem(outcome.items)) {
        outcome.error = Number(RunError::InputPastEndOfFile);
        break;
      }
    }
    return outcome;
  }

 private:
  static constexpr int kEnd = -1;
  int Peek() const { return at_ < end_ ? static_cast<unsigned char>(bytes_[at_]) : kEnd; }
  void SkipBlanks() {
    while (Peek() == ' ') ++at_;
  }
  void SkipByteOrderMarks() {
    while (at_ + 3 <= end_ && bytes_.compare(at_, 3, "\xEF\xBB\xBF") == 0) at_ += 3;
  }
  static ListingItem Item(const std::string& text, ItemPlace place) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::string head = first == std::string::npos ? "" : text.substr(first, 256);
    return {text.substr(0, 12), head, place, text.size() > 12 ? text[12] : '\0'};
  }

  bool ReadItem(std::vector<ListingItem>& items) {
    const ItemPlace place = line_start_ ? ItemPlace::BeginsLine : ItemPlace::InLine;
    line_start_ = false;
    SkipBlanks();
    if (Peek() == kEnd) return false;
    std::string text;
    if (Peek() == '"') {
      for (++at_; Peek() != kEnd && Peek() != '"'; ++at_) {
        if (bytes_[at_] != '\0') text += bytes_[at_];
      }
      if (Peek() == '"') ++at_;
      SkipBlanks();
      line_start_ = Peek() == '\n' || Peek() == '\r';
      if (Peek() == ',' || Peek() == '\n') {
        ++at_;
      } else if (Peek() == '\r' && ++at_ && Peek() == '\n') {
        ++at_;
      }
      items.push_back(Item(text, place));
      return true;
    }
    for (;;) {
      const int c = Peek();
      if (c == kEnd) break;
      ++at_;
      if (c == ',') break;
      if (c == '\n') {
        line_start_ = true;
        break;
      }
      if (c == '\r') {
        if (Peek() == '\n') ++at_;
        line_start_ = true;
        break;
      }
      if (c != '\0') text += static_cast<char>(c);
    }
    const std::size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? "" : text.substr(first);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty() && text[0] == '"') text = text.substr(1, text.find('"', 1) - 1);
    items.push_back(Item(text, place));
    return true;
  }

  const std::string& bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
  bool line_start_ = true;
};

// Listings made mostly of the bytes the rules are about, with items long and short, some
// beginning with a byte order mark, some with an item longer than its head.
std::string RandomListing(std::mt19937& random) {
  static constexpr char kBytes[] = {' ', ' ',  ' ', '\t', '\r', '\r', '\n', '\n', ',',   '"',
                                    '"', '\0', 'A', 'b',  'C',  'D',  'E',  '.',  '\x1A'};
  std::uniform_int_distribution<int> length(0, 400);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  std::bernoulli_distribution rare(0.1);
  std::string bytes = rare(random) ? "\xEF\xBB\xBF" : "";
  for (int n = length(random); n > 0; --n) {
    char c = kBytes[pick(random)];
    if (c == '\x1A' && !rare(random)) c = 'Z';  // a Ctrl-Z in only some listings
    bytes += c;
  }
  if (rare(random)) {  // a byte order mark further on: after a line end, or inside a line
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size())(random);
    bytes.insert(at, "\xEF\xBB\xBF");
  }
  if (rare(random)) {  // an item longer than any head
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size())(random);
    bytes.insert(at, std::string(300, rare(random) ? ' ' : 'x'));
  }
  return bytes;
}

TEST(ListingReader, AgreesWithWholeItemsForEveryBufferSize) {
  std::mt19937 random(20240611);
  const std::size_t buffers[] = {1, 2, 3, 5, 13, 64, 4096};
  const std::size_t chunks[] = {1, 2, 7, 4096};
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = RandomListing(random);
    const ItemOutcome expected = WholeItemReader(bytes).ReadAll();
    for (const std::size_t buffer : buffers) {
      for (const std::size_t chunk : chunks) {
        ASSERT_EQ(ReadAllItems(bytes, buffer, chunk), expected)
            << "listing " << ::testing::PrintToString(bytes) << " buffer " << buffer << " chunk "
            << chunk;
      }
    }
  }
}

// The place of an item that begins a line is where a reader over the same bytes reads it
// again: the name table reads its rests back so. Random listings, every buffer size.
TEST(ListingReader, AReaderAtALinesPlaceReadsItsItemAgain) {
  std::mt19937 random(20261230);
  const std::size_t buffers[] = {1, 3, 64, 4096};
  for (int round = 0; round < 2000; ++round) {
    const std::string bytes = RandomListing(random);
    for (const std::size_t buffer : buffers) {
      MemoryByteSource source(bytes, 2);
      ListingReader reader(source, buffer);
      for (;;) {
        ListingItem item;
        try {
          if (reader.AtEnd()) break;
          item = reader.ReadItem();
        } catch (const RunStop&) {
          break;  // a listing that ends in blanks: the items before it were compared
        }
        if (item.place != ItemPlace::BeginsLine) continue;
        // Read again outside the catch: a stop there is a place read wrong, and fails.
        const std::uint64_t at = reader.Start().offset;
        ASSERT_LE(at, bytes.size());
        MemoryByteSource again_source(bytes.substr(at), 5);
        ListingReader again(again_source, 64);
        ASSERT_FALSE(again.AtEnd());
        ASSERT_EQ(again.ReadItem(), item)
            << "listing " << ::testing::PrintToString(bytes) << " at " << at;
      }
    }
  }
}

}  // namespace
}  // namespace velto
