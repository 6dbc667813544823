#pragma once
// Reads the listing item by item, as DOS BASIC's sequential input of a text field does: items
// end at commas and line ends (CR LF, CR or LF), quoted items run to their closing quote,
// Ctrl-Z ends the file. UTF-8 byte order marks at the start of a line are passed over.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace velto {

// UTF-8's byte order mark, which some editors put at the start of a text file; the reader
// skips it at every line start.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the listing's bytes come from, a buffer at a time. A failure does not return.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to buffer.size() bytes into `buffer`; 0 when no byte is left.
  virtual std::size_t ReadSome(std::span<char> buffer) = 0;
};

// Bytes held in memory, handed out at most `chunk` at a time, so that a test can make any
// byte fall on a buffer boundary.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string bytes, std::size_t chunk = 4096);
  std::size_t ReadSome(std::span<char> buffer) override;

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t position_ = 0;
};

// File 1, open for reading, owned here: closed by Close, or released when a failure leaves it
// open. A refused read stops the run by the rule of a disk file's read
// (RunErrorFor, Operation::DiskFileIo); its line names `subject` (the listing as typed) when
// given, else the top names what the run was doing.
class ListingFileSource : public ByteSource {
 public:
  explicit ListingFileSource(OpenFile file, std::string subject = {});

  // Reads on from where the last read ended.
  std::size_t ReadSome(std::span<char> buffer) override;
  // The open file (null once closed).
  File* file() const { return file_.is_open() ? &*file_ : nullptr; }
  // Close File. A refusal stops the run as a refused read does; the file counts as closed.
  void Close();

 private:
  OpenFile file_;
  std::uint64_t offset_ = 0;  // where the next read starts
  std::string subject_;
};

// Where an item stands in its line: the rules for names of any length reach only the items that
// begin a line, never the description text after a comma.
enum class ItemPlace : std::uint8_t { BeginsLine, InLine };

// One item of the listing, as much of it as the lookup can use.
struct ListingItem {
  // The DOS key: the item's first 12 characters, or the whole item when shorter.
  std::string key;
  // The item after its leading blanks and tabs, at most 256 characters: a name of up to 255
  // bytes and the character after it, enough to tell whether the item begins with a long name.
  std::string head;
  // BeginsLine for the first item of the file and for an item after a line end; InLine after
  // a comma, or after a closing quote that no line end follows.
  ItemPlace place = ItemPlace::BeginsLine;
  // The item's 13th character, the one after its key; NUL when the item has no more than 12
  // (a NUL is never a character of an item). A key whose 12th and 13th characters are both
  // neither blank nor tab cuts a word.
  char after_key = '\0';
  bool operator==(const ListingItem&) const = default;
};

// Where the item last read stands: its line, counted from 1 by every line end read before it
// (those inside a quoted item too); for an item that begins a line, the line's first byte
// after its byte order marks (a blank, a tab, a quote...; -1 for an item inside a line); and
// whether a comma ended it (else a line end or the listing's end did); and its first byte's
// offset in the source (after a line's byte order marks), where a reader started over the
// same bytes reads the same item again.
struct ItemStart {
  std::size_t line = 1;
  int first_byte = -1;
  bool ended_by_comma = false;
  std::uint64_t offset = 0;
};

// Items of the listing over a byte source. Keeps a buffer and, of the item being read, only its
// key and head, so memory does not grow with the length of a line.
class ListingReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = 16384;
  static constexpr std::size_t kKeyLength = 12;
  static constexpr std::size_t kLongestName = 255;
  static constexpr std::size_t kHeadLength = kLongestName + 1;

  // `before_read` runs before every read of the source: the load checks the console's
  // requests there, so that a listing whose items never end still yields to a break.
  explicit ListingReader(ByteSource& source, std::size_t buffer_size = kDefaultBufferSize,
                         std::function<void()> before_read = {});

  // The end-of-file test: no byte left, or the next byte is Ctrl-Z (for good once seen). The
  // byte looked at is not consumed. UTF-8 byte order marks at the start of a line are no bytes.
  bool AtEnd();
  // Reads one item, which stays valid until the next read. Raises
  // RunError::InputPastEndOfFile when the file ends while the item is only blanks.
  const ListingItem& ReadItem();
  // Where the item last read began.
  const ItemStart& Start() const { return start_; }

 private:
  static constexpr int kEnd = -1;

  // The next byte (0 to 255) or kEnd, not consumed; Next consumes it. The buffered case is
  // here to be inlined; refills, the end and Ctrl-Z (26) go to PeekSlow. Once the end is met,
  // the position rests on the Ctrl-Z or the buffer is empty, so the fast case never applies.
  int Peek() {
    if (position_ < filled_) {
      const int c = static_cast<unsigned char>(buffer_[position_]);
      if (c != 26) return c;
    }
    return PeekSlow();
  }
  int Next() {
    const int c = Peek();
    if (c != kEnd) ++position_;
    return c;
  }
  int PeekSlow();
  // A fresh buffer from the source; false when no byte is left.
  bool Refill();
  // At the start of a line: passes over every EF BB BF that stands there (listings joined
  // with cat bring one per file).
  void SkipByteOrderMarks();
  // Whether the next bytes are EF BB BF; keeps unread bytes and reads on to see three.
  bool AtByteOrderMark();
  // The line end after a closing quote: a comma, CR with one LF after it, or LF.
  void EndQuotedItem();
  // Passes over the bytes that can no longer change the item being read, up to the first for
  // which `is_stop` holds, a Ctrl-Z or the end; none of them is consumed.
  template <class IsStop>
  void SkipUntil(IsStop is_stop);
  void ReadQuotedItem();
  void ReadUnquotedItem();
  // An unquoted item that ends within the buffer and holds no NUL and no Ctrl-Z, read at once;
  // false, and nothing read, for any other.
  bool ReadWholeUnquotedItem();

  ByteSource& source_;
  std::function<void()> before_read_;
  // The buffer, not cleared: only the bytes read into it are ever looked at.
  std::unique_ptr<char[]> storage_;
  std::span<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t buffer_offset_ = 0;  // the source's offset of buffer_[0]
  bool ended_ = false;
  bool line_start_ = true;  // the next item begins a line
  std::size_t line_ = 1;    // the line the next byte stands in
  ItemStart start_;
  ListingItem item_;  // the item last read; its texts keep their room from item to item
};

}  // namespace velto
