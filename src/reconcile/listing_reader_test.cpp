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

Outcome ReadAll(ByteSource& source, std::size_t buffer_size) {
  Outcome outcome;
  ListingReader reader(source, buffer_size);
  try {
    while (!reader.AtEnd()) outcome.keys.push_back(reader.ReadItemKey());
  } catch (const RunStop& stop) {
    outcome.error = stop.number;
  }
  return outcome;
}

Outcome ReadAll(const std::string& bytes, std::size_t buffer_size = 4096,
                std::size_t chunk = 4096) {
  MemoryByteSource source(bytes, chunk);
  return ReadAll(source, buffer_size);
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
    {"lines ended by LF alone run together", "A\nB\nC\r\n", {"ABC"}},
    {"lines ended by CR alone are separate", "A\rB\rC", {"A", "B", "C"}},
    {"further LFs and a CR after them are dropped", "A\n\n\rB\r\n", {"AB"}},
    {"only a CR straight after the LFs is dropped", "A\n\r\rB", {"A", "B"}},
    {"an LF then the end ends the item", "A\n", {"A"}},
    {"CR CR LF: the second CR begins an item", "A\r\r\n", {"A", ""}},
    {"a CR takes one LF only", "A\r\n\nB\r\n", {"A", "B"}},
    {"a NUL inside a key is dropped", "A\0B\r\n"s, {"AB"}},
    {"a NUL after a line end begins an item", "A\r\n\0"s, {"A", ""}},
    {"commas one after another", "A,B,\r\n", {"A", "B", ""}},
    {"a comma at the very end", "A,", {"A"}},
    {"tabs stay at the end, not at the front", "\t A \t \r\n", {"A \t"}},
    {"a quote inside an unquoted item stays", "AB\"C\"D\r\n", {"AB\"C\"D"}},
    {"blanks inside stay", "A  B  \r\n", {"A  B"}},
    {"a quoted item", "\"FOO.ZIP  \"\r\n", {"FOO.ZIP  "}},
    {"a comma inside quotes", "\"A,B\",C\r\n", {"A,B", "C"}},
    {"line ends inside quotes", "\"A\r\nB\"\r\nC", {"A\r\nB", "C"}},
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
    {"an LF after the closing quote begins an item", "\"AB\"\nC\r\n", {"AB", "C"}},
    {"a quote after a tab", "\t\"AB\"CD\r\n", {"AB"}},
    {"a quote after a tab, no closing quote", "\t\"ABC   \r\n", {"ABC"}},
    {"a quote after a tab keeps 12", "\t\"ABCDEFGHIJKLMNOP\r\n", {"ABCDEFGHIJKL"}},
    {"a quote after dropped LFs", "\n\"AB\"CD\r\n", {"AB"}},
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

TEST(ListingReader, EndWhileOnlyBlanksIs62) {
  const ReadingCase cases[] = {
      {"a last line of three blanks", "   ", {}},
      {"after an item", "A\r\n   ", {"A"}},
      {"blanks before a Ctrl-Z",
       "A\r\n  \x1A"
       "B\r\n",
       {"A"}},
      {"blanks after a comma", "A,  ", {"A"}},
      {"blanks after a closing quote's comma", "\"A\",  ", {"A"}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ReadAll(c.bytes), (Outcome{c.keys, run_error::kInputPastEndOfFile}));
  }
}

TEST(ListingReader, EndTestDoesNotConsume) {
  MemoryByteSource source("AB\r\nCD");
  ListingReader reader(source, 1);
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadItemKey(), "AB");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadItemKey(), "CD");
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
  const Outcome outcome = ReadAll(source, 4096);
  EXPECT_EQ(outcome.keys.size(), 1000u);
  EXPECT_LE(source.calls, static_cast<int>(listing.size() / 4096 + 2));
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

TEST(ListingReader, LongLinesKeepTheirKeys) {
  constexpr std::size_t kLong = std::size_t{64} << 20;
  {
    LongLineSource source("\tXY", ' ', kLong, "Z\r\nNEXT");
    EXPECT_EQ(ReadAll(source, 4096), (Outcome{{"XY          ", "NEXT"}, std::nullopt}));
  }
  {
    LongLineSource source("  XY", ' ', kLong, "\r\n");
    EXPECT_EQ(ReadAll(source, 4096), (Outcome{{"XY"}, std::nullopt}));
  }
  {
    LongLineSource source("\t\"AB", 'q', kLong, "\"");
    EXPECT_EQ(ReadAll(source, 4096), (Outcome{{"ABqqqqqqqqqq"}, std::nullopt}));
  }
}

// The rules applied to whole items held in memory, item text in full, as a check on the reader
// that keeps only the front of each item.
class WholeItemReader {
 public:
  explicit WholeItemReader(const std::string& bytes)
      : bytes_(bytes), end_(std::min(bytes.find('\x1A'), bytes.size())) {}

  Outcome ReadAll() {
    Outcome outcome;
    while (Peek() != kEnd) {
      if (!ReadItem(outcome.keys)) {
        outcome.error = run_error::kInputPastEndOfFile;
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

  bool ReadItem(std::vector<std::string>& keys) {
    SkipBlanks();
    if (Peek() == kEnd) return false;
    std::string text;
    if (Peek() == '"') {
      for (++at_; Peek() != kEnd && Peek() != '"'; ++at_) {
        if (bytes_[at_] != '\0') text += bytes_[at_];
      }
      if (Peek() == '"') ++at_;
      SkipBlanks();
      if (Peek() == ',') {
        ++at_;
      } else if (Peek() == '\r' && ++at_ && Peek() == '\n') {
        ++at_;
      }
      keys.push_back(text.substr(0, 12));
      return true;
    }
    for (;;) {
      const int c = Peek();
      if (c == kEnd) break;
      ++at_;
      if (c == ',') break;
      if (c == '\r') {
        if (Peek() == '\n') ++at_;
        break;
      }
      if (c == '\n') {
        while (Peek() == '\n') ++at_;
        if (Peek() == '\r') ++at_;
      } else if (c != '\0') {
        text += static_cast<char>(c);
      }
    }
    const std::size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? "" : text.substr(first);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty() && text[0] == '"') text = text.substr(1, text.find('"', 1) - 1);
    keys.push_back(text.substr(0, 12));
    return true;
  }

  const std::string& bytes_;
  std::size_t end_;
  std::size_t at_ = 0;
};

// Listings made mostly of the bytes the rules are about, with items long and short.
std::string RandomListing(std::mt19937& random) {
  static constexpr char kBytes[] = {' ', ' ',  ' ', '\t', '\r', '\r', '\n', '\n', ',',   '"',
                                    '"', '\0', 'A', 'B',  'C',  'D',  'E',  '.',  '\x1A'};
  std::uniform_int_distribution<int> length(0, 120);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  std::bernoulli_distribution ctrl_z(0.1);
  std::string bytes;
  for (int n = length(random); n > 0; --n) {
    char c = kBytes[pick(random)];
    if (c == '\x1A' && !ctrl_z(random)) c = 'Z';  // a Ctrl-Z in only some listings
    bytes += c;
  }
  return bytes;
}

TEST(ListingReader, AgreesWithWholeItemsForEveryBufferSize) {
  std::mt19937 random(20240611);
  const std::size_t buffers[] = {1, 2, 3, 5, 13, 64, 4096};
  const std::size_t chunks[] = {1, 7, 4096};
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = RandomListing(random);
    const Outcome expected = WholeItemReader(bytes).ReadAll();
    for (const std::size_t buffer : buffers) {
      for (const std::size_t chunk : chunks) {
        ASSERT_EQ(ReadAll(bytes, buffer, chunk), expected)
            << "listing " << ::testing::PrintToString(bytes) << " buffer " << buffer << " chunk "
            << chunk;
      }
    }
  }
}

}  // namespace
}  // namespace velto
