#include "reconcile/listing_reader.h"

#include <algorithm>
#include <cstring>

#include "dosservice/run_stop.h"

namespace velto {
namespace {

constexpr int kBlank = 32;
constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kEndOfFileMark = 26;  // Ctrl-Z
constexpr int kQuote = 34;
constexpr int kComma = 44;

// What an unquoted item keeps of its text: the first 13 characters after the leading blanks
// and tabs, and where its last non-blank stands. That decides the trailing trim and the
// quote rule as exactly as the whole text would: a key is at most 12 characters, and a
// leading quote may stand before them.
class UnquotedItem {
 public:
  void Add(char c) {
    if (count_ == 0 && (c == kBlank || c == kTab)) return;  // leading blanks and tabs
    ++count_;
    if (kept_.size() < kKept) kept_ += c;
    if (c != kBlank) last_non_blank_ = count_;
  }

  std::string Key() const {
    // Trailing blanks go; tabs stay.
    std::string_view text(kept_.data(), std::min(kept_.size(), last_non_blank_));
    // A quote left at the front (after tabs or dropped line feeds) quotes the rest up to the
    // next quote in it.
    if (!text.empty() && text.front() == kQuote) {
      text.remove_prefix(1);
      text = text.substr(0, text.find(static_cast<char>(kQuote)));
    }
    return std::string(text.substr(0, ListingReader::kKeyLength));
  }

 private:
  static constexpr std::size_t kKept = ListingReader::kKeyLength + 1;
  std::string kept_;
  std::size_t count_ = 0;
  std::size_t last_non_blank_ = 0;
};

// The first 12 characters of a quoted item; the rest is counted as read and let go.
void AddToKey(std::string& key, char c) {
  if (key.size() < ListingReader::kKeyLength) key += c;
}

}  // namespace

MemoryByteSource::MemoryByteSource(std::string bytes, std::size_t chunk)
    : bytes_(std::move(bytes)), chunk_(std::max<std::size_t>(chunk, 1)) {}

std::size_t MemoryByteSource::ReadSome(std::span<char> buffer) {
  const std::size_t count = std::min({chunk_, buffer.size(), bytes_.size() - position_});
  std::memcpy(buffer.data(), bytes_.data() + position_, count);
  position_ += count;
  return count;
}

ListingFileSource::ListingFileSource(FileSystem& file_system, FileHandle handle)
    : file_system_(file_system), file_(file_system, handle) {}

std::size_t ListingFileSource::ReadSome(std::span<char> buffer) {
  const DosResult<std::size_t> read = file_system_.Read(file_.handle(), buffer);
  if (!read.ok()) RaiseRunError(DiskRefusalNumber(read.error));
  return read.value;
}

void ListingFileSource::Close() {
  if (!file_.is_open()) return;
  const DosStatus closed = file_.Close();
  if (!closed.ok()) RaiseRunError(DiskRefusalNumber(closed.error));
}

ListingReader::ListingReader(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(std::max<std::size_t>(buffer_size, 1)) {}

int ListingReader::PeekSlow() {
  if (ended_) return kEnd;
  if (position_ == filled_) {
    position_ = 0;
    filled_ = source_.ReadSome(buffer_);
    if (filled_ == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  const int c = static_cast<unsigned char>(buffer_[position_]);
  if (c == kEndOfFileMark) {
    ended_ = true;  // nothing at or after the first Ctrl-Z is read
    return kEnd;
  }
  return c;
}

bool ListingReader::AtEnd() {
  return Peek() == kEnd;
}

std::string ListingReader::ReadItemKey() {
  while (Peek() == kBlank) Next();
  const int first = Peek();
  if (first == kEnd) RaiseRunError(run_error::kInputPastEndOfFile);
  if (first == kQuote) {
    Next();
    return ReadQuotedKey();
  }
  return ReadUnquotedKey();
}

std::string ListingReader::ReadQuotedKey() {
  std::string key;
  for (int c = Next(); c != kEnd && c != kQuote; c = Next()) {
    if (c != 0) AddToKey(key, static_cast<char>(c));  // line ends and commas belong to it
  }
  while (Peek() == kBlank) Next();
  const int after = Peek();
  if (after == kComma) {
    Next();
  } else if (after == kCarriageReturn) {
    Next();
    if (Peek() == kLineFeed) Next();
  }  // anything else begins the next item
  return key;
}

std::string ListingReader::ReadUnquotedKey() {
  UnquotedItem item;
  for (int c = Next(); c != kEnd && c != kComma; c = Next()) {
    if (c == kCarriageReturn) {
      if (Peek() == kLineFeed) Next();
      break;
    }
    if (c == kLineFeed) {
      // DOS drops a line feed that follows no carriage return, the line feeds after it, and a
      // carriage return straight after them; the item goes on.
      while (Peek() == kLineFeed) Next();
      if (Peek() == kCarriageReturn) Next();
      continue;
    }
    if (c != 0) item.Add(static_cast<char>(c));
  }
  return item.Key();
}

}  // namespace velto
