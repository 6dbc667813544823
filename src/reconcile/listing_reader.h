#pragma once
// Reads the listing item by item, as DOS BASIC's sequential input of a text field does: items
// end at commas and line ends, quoted items run to their closing quote, Ctrl-Z ends the file.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace velto {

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
// open. A refused read stops the run with 75 "Path/File access error" (70 "Permission denied"
// for a sharing or lock violation).
class ListingFileSource : public ByteSource {
 public:
  ListingFileSource(FileSystem& file_system, FileHandle handle);

  std::size_t ReadSome(std::span<char> buffer) override;
  // Close File. A refusal stops the run as a refused read does; the file counts as closed.
  void Close();

 private:
  FileSystem& file_system_;
  OpenFile file_;
};

// Items of the listing over a byte source. Keeps a buffer and, of the item being read, only
// what can still become part of its key, so memory does not grow with the length of a line.
class ListingReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = 16384;
  static constexpr std::size_t kKeyLength = 12;

  explicit ListingReader(ByteSource& source, std::size_t buffer_size = kDefaultBufferSize);

  // The end-of-file test: no byte left, or the next byte is Ctrl-Z (for good once seen). The
  // byte looked at is not consumed.
  bool AtEnd();
  // Reads one item and gives its key: its first 12 characters, or the whole item when shorter.
  // Raises 62 "Input past end of file" when the file ends while the item is only blanks.
  std::string ReadItemKey();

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
  std::string ReadQuotedKey();
  std::string ReadUnquotedKey();

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
};

}  // namespace velto
