#include "reconcile/listing_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dosservice/run_stop.h"
#include "platform/byte_words.h"
#include "platform/failure_text.h"

namespace velto {
namespace {

constexpr int kBlank = 32;
constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kEndOfFileMark = 26;  // Ctrl-Z
constexpr int kQuote = 34;
constexpr int kComma = 44;

// The text of one item as it is read, of which only the key and the head are kept, in `item`.
// Blanks are held back until something else follows them, so that the blanks at the end of an
// unquoted item can be dropped without keeping the item.
class ItemText {
 public:
  explicit ItemText(ListingItem& item)
      : key_(item.key), head_(item.head), after_key_(item.after_key) {
    key_.clear();
    head_.clear();
    after_key_ = '\0';
  }

  void Add(char c) {
    if (c == kBlank) {
      ++held_blanks_;
      return;
    }
    if (held_blanks_ != 0) KeepHeldBlanks();
    if (key_.size() < ListingReader::kKeyLength) {
      key_ += c;
    } else if (after_key_ == '\0') {
      after_key_ = c;
    }
    if (head_.empty() && c == kTab) return;  // the head begins after leading blanks and tabs
    if (head_.size() < ListingReader::kHeadLength) head_ += c;
  }
  // The blanks held back belong to the item after all (a closing quote follows them).
  void KeepHeldBlanks() {
    const std::size_t count = held_blanks_;
    held_blanks_ = 0;
    const std::size_t into_key = std::min(count, ListingReader::kKeyLength - key_.size());
    key_.append(into_key, ' ');
    if (count > into_key && after_key_ == '\0') after_key_ = ' ';
    if (!head_.empty())
      head_.append(std::min(count, ListingReader::kHeadLength - head_.size()), ' ');
  }
  // Characters none of which is a blank, after a character that began the head: added at once.
  void AddRun(std::string_view run) {
    const std::size_t into_key = std::min(run.size(), ListingReader::kKeyLength - key_.size());
    key_.append(run.substr(0, into_key));
    if (run.size() > into_key && after_key_ == '\0') after_key_ = run[into_key];
    head_.append(run.substr(0, ListingReader::kHeadLength - head_.size()));
  }
  // Whether AddRun may take the next characters: the head has begun, no blank is held back.
  bool TakesRuns() const { return held_blanks_ == 0 && !head_.empty(); }
  // Whether no further character can change the key or the head.
  bool Full() const {
    return key_.size() == ListingReader::kKeyLength && head_.size() == ListingReader::kHeadLength;
  }

 private:
  std::string& key_;
  std::string& head_;
  char& after_key_;
  std::size_t held_blanks_ = 0;
};

// An unquoted item: leading blanks and tabs go, trailing blanks go, and a quote then left in
// front quotes the rest up to the next quote.
class UnquotedItem {
 public:
  explicit UnquotedItem(ListingItem& item) : text_(item) {}

  void Add(char c) {
    switch (state_) {
      case State::Leading:
        if (c == kBlank || c == kTab) return;
        if (c == kQuote) {
          state_ = State::Quoted;
          return;
        }
        state_ = State::Text;
        text_.Add(c);
        return;
      case State::Text:
        text_.Add(c);
        return;
      case State::Quoted:
        if (c == kQuote) {
          text_.KeepHeldBlanks();
          state_ = State::Closed;
          return;
        }
        text_.Add(c);
        return;
      case State::Closed:  // the rest of the item is not part of it
        return;
    }
  }
  // Characters that are neither blanks nor NULs, added at once where nothing is to be decided
  // about them: inside the item's text, after a character of it that was no blank.
  bool TakesRuns() const { return state_ == State::Text && text_.TakesRuns(); }
  void AddRun(std::string_view run) { text_.AddRun(run); }
  // Whether no further character can change the item.
  bool Full() const {
    return state_ == State::Closed || (state_ != State::Leading && text_.Full());
  }

 private:
  enum class State : std::uint8_t { Leading, Text, Quoted, Closed };
  State state_ = State::Leading;
  ItemText text_;
};

// A refused read or close of the listing; the top names the listing.
[[noreturn]] void RaiseRefused(DosError error, const std::string& reason, std::string_view what,
                               const std::string& subject) {
  if (!reason.empty()) RaiseRunError(RunErrorFor(Operation::DiskFileIo, error), reason);
  const std::string why = FailureText("listing " + std::string(what), CauseText(error));
  if (!subject.empty()) {
    RaiseRunError(RunErrorFor(Operation::DiskFileIo, error), FailureText(subject, why));
  }
  RaiseRunErrorFor(RunErrorFor(Operation::DiskFileIo, error), why);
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

ListingFileSource::ListingFileSource(OpenFile file, std::string subject)
    : file_(std::move(file)), subject_(std::move(subject)) {}

std::size_t ListingFileSource::ReadSome(std::span<char> buffer) {
  const DosResult<std::size_t> read = Checked(file_->ReadAt(offset_, buffer));
  if (!read.ok()) RaiseRefused(read.error, read.reason, "cannot be read", subject_);
  offset_ += read.value;
  return read.value;
}

void ListingFileSource::Close() {
  if (!file_.is_open()) return;
  const DosStatus closed = Checked(file_.Close());
  if (!closed.ok()) RaiseRefused(closed.error, closed.reason, "cannot be closed", subject_);
}

ListingReader::ListingReader(ByteSource& source, std::size_t buffer_size,
                             std::function<void()> before_read)
    : source_(source),
      before_read_(std::move(before_read)),
      storage_(
          std::make_unique_for_overwrite<char[]>(std::max(buffer_size, kByteOrderMark.size()))),
      buffer_(storage_.get(), std::max(buffer_size, kByteOrderMark.size())) {}

int ListingReader::PeekSlow() {
  if (ended_) return kEnd;
  while (position_ == filled_) {
    if (!Refill()) {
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

bool ListingReader::Refill() {
  if (before_read_) before_read_();
  buffer_offset_ += filled_;
  position_ = 0;
  filled_ = source_.ReadSome(buffer_);
  return filled_ != 0;
}

void ListingReader::SkipByteOrderMarks() {
  while (Peek() == static_cast<unsigned char>(kByteOrderMark[0]) && AtByteOrderMark()) {
    position_ += kByteOrderMark.size();
  }
}

bool ListingReader::AtByteOrderMark() {
  const auto unread = [this] {
    return std::span<const char>(buffer_).subspan(position_, filled_ - position_);
  };
  // A mark cut by the end of the buffer: the bytes left move to its front and the source
  // fills the rest, for as long as they may still be a mark.
  while (unread().size() < kByteOrderMark.size()) {
    if (!std::equal(unread().begin(), unread().end(), kByteOrderMark.begin())) return false;
    const std::size_t left = unread().size();
    buffer_offset_ += position_;
    std::memmove(buffer_.data(), buffer_.data() + position_, left);
    position_ = 0;
    filled_ = left;
    if (before_read_) before_read_();
    const std::size_t more = source_.ReadSome(std::span(buffer_).subspan(filled_));
    if (more == 0) return false;
    filled_ += more;
  }
  return std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), unread().begin());
}

bool ListingReader::AtEnd() {
  if (line_start_) SkipByteOrderMarks();
  return Peek() == kEnd;
}

const ListingItem& ListingReader::ReadItem() {
  if (line_start_) SkipByteOrderMarks();
  item_.place = line_start_ ? ItemPlace::BeginsLine : ItemPlace::InLine;
  start_ = {line_, line_start_ ? Peek() : kEnd, false, 0};
  start_.offset = buffer_offset_ + position_;  // after Peek, which may have read a buffer
  line_start_ = false;                         // until a line end ends the item
  while (Peek() == kBlank) Next();
  const int first = Peek();
  if (first == kEnd) {
    RaiseRunErrorFor(RunError::InputPastEndOfFile,
                     "listing ends in a line of blanks without a line end");
  }
  if (first == kQuote) {
    Next();
    ReadQuotedItem();
  } else {
    ReadUnquotedItem();
  }
  return item_;
}

void ListingReader::ReadQuotedItem() {
  ItemText text(item_);
  for (int c = Next(); c != kEnd && c != kQuote; c = Next()) {
    if (c != 0) text.Add(static_cast<char>(c));  // line ends and commas belong to it
    // Its line ends still count as lines: CR LF as one.
    if (c == kLineFeed || (c == kCarriageReturn && Peek() != kLineFeed)) ++line_;
    if (text.Full()) {
      SkipUntil([](char b) { return b == kQuote || b == kLineFeed || b == kCarriageReturn; });
    }
  }
  text.KeepHeldBlanks();  // a quoted item keeps its blanks
  EndQuotedItem();
}

void ListingReader::EndQuotedItem() {
  while (Peek() == kBlank) Next();
  switch (Peek()) {
    case kComma:
      Next();
      start_.ended_by_comma = true;
      return;
    case kLineFeed:
      Next();
      line_start_ = true;
      ++line_;
      return;
    case kCarriageReturn:
      Next();
      if (Peek() == kLineFeed) Next();
      line_start_ = true;
      ++line_;
      return;
    default:  // anything else begins the next item
      return;
  }
}

namespace {

// The bytes at which the fast reading of an item stops: the item's ends (comma, LF, CR), and
// the NUL and Ctrl-Z that the reading byte by byte takes care of.
constexpr std::array<bool, 256> kStopsWholeItem = [] {
  std::array<bool, 256> stops{};
  for (const int c : {kComma, kLineFeed, kCarriageReturn, 0, kEndOfFileMark}) stops[c] = true;
  return stops;
}();

// `to` made `from` by the library's copy: the copy a string's assign inlines is slow on the
// short texts that every item brings.
void AssignBytes(std::string& to, std::string_view from) {
  to.resize(from.size());
  if (!from.empty()) std::memcpy(to.data(), from.data(), from.size());
}

// Sixteen bytes, compared lane by lane (the compiler's vector extension: one instruction a
// comparison where the machine has them).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The first byte from `at` on at which the fast reading stops, or `end`: sixteen bytes at a
// time, then eight, where the machine's words are little-endian, each stop byte found by a
// comparison of every lane, or by the zero-byte test.
const char* FindWholeItemStop(const char* at, const char* const end) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - at >= 16; at += 16) {
      Bytes16 bytes;
      std::memcpy(&bytes, at, sizeof bytes);
      const Bytes16 found = (bytes == kComma) | (bytes == kLineFeed) | (bytes == kCarriageReturn) |
                            (bytes == 0) | (bytes == kEndOfFileMark);
      std::uint64_t halves[2];
      std::memcpy(halves, &found, sizeof halves);
      if (halves[0] != 0) return at + std::countr_zero(halves[0]) / 8;
      if (halves[1] != 0) return at + 8 + std::countr_zero(halves[1]) / 8;
    }
    for (; end - at >= 8; at += 8) {
      const std::uint64_t word = WordAt(at);
      const std::uint64_t found = BytesEqualTo(word, kComma) | BytesEqualTo(word, kLineFeed) |
                                  BytesEqualTo(word, kCarriageReturn) | BytesEqualTo(word, 0) |
                                  BytesEqualTo(word, kEndOfFileMark);
      if (found != 0) return at + std::countr_zero(found) / 8;
    }
  }
  while (at != end && !kStopsWholeItem[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

}  // namespace

bool ListingReader::ReadWholeUnquotedItem() {
  const char* const begin = buffer_.data() + position_;
  const char* const end = buffer_.data() + filled_;
  const char* const stop = FindWholeItemStop(begin, end);
  if (stop == end || *stop == 0 || *stop == kEndOfFileMark) return false;
  const char* first = begin;
  while (first != stop && (*first == kBlank || *first == kTab)) ++first;
  if (first != stop && *first == kQuote) return false;  // quoted after all: byte by byte
  const char* last = stop;
  while (last != first && last[-1] == kBlank) --last;
  const std::string_view text(first, static_cast<std::size_t>(last - first));
  AssignBytes(item_.key, text.substr(0, kKeyLength));
  AssignBytes(item_.head, text.substr(0, kHeadLength));
  item_.after_key = text.size() > kKeyLength ? text[kKeyLength] : '\0';
  position_ = static_cast<std::size_t>(stop - buffer_.data()) + 1;
  if (*stop == kCarriageReturn) {
    if (Peek() == kLineFeed) Next();  // CR LF is one line end; LF CR are two
    line_start_ = true;
  } else {
    line_start_ = *stop == kLineFeed;
  }
  if (line_start_) ++line_;
  start_.ended_by_comma = *stop == kComma;
  return true;
}

void ListingReader::ReadUnquotedItem() {
  // Most items end within the buffer and hold no NUL: the item's bytes are taken at once.
  if (ReadWholeUnquotedItem()) return;
  UnquotedItem item(item_);
  int c = Next();
  for (; c != kEnd && c != kComma && c != kLineFeed; c = Next()) {
    if (c == kCarriageReturn) {
      if (Peek() == kLineFeed) Next();  // CR LF is one line end; LF CR are two
      line_start_ = true;
      ++line_;
      return;
    }
    if (c != 0) item.Add(static_cast<char>(c));
    if (item.Full()) {
      SkipUntil([](char b) { return b == kComma || b == kLineFeed || b == kCarriageReturn; });
    } else if (item.TakesRuns()) {
      // The ordinary characters that follow, straight from the buffer.
      const char* const begin = buffer_.data() + position_;
      const char* const end = buffer_.data() + filled_;
      const char* const stop = std::find_if(begin, end, [](char b) {
        return b == kBlank || b == 0 || b == kComma || b == kLineFeed || b == kCarriageReturn ||
               b == kEndOfFileMark;
      });
      item.AddRun(std::string_view(begin, static_cast<std::size_t>(stop - begin)));
      position_ += static_cast<std::size_t>(stop - begin);
    }
  }
  line_start_ = c == kLineFeed;
  if (line_start_) ++line_;
  start_.ended_by_comma = c == kComma;
}

template <class IsStop>
void ListingReader::SkipUntil(IsStop is_stop) {
  for (;;) {
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(position_);
    const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(filled_);
    const auto stop =
        std::find_if(begin, end, [&](char b) { return is_stop(b) || b == kEndOfFileMark; });
    position_ += static_cast<std::size_t>(stop - begin);
    if (stop != end || Peek() == kEnd) return;  // Peek reads the next buffer
  }
}

}  // namespace velto
