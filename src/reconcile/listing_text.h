#pragma once
// The listing's text: a listing that begins with a UTF-16 byte order mark (FF FE or FE FF, as
// Notepad's "Unicode" and PowerShell's redirection write it) is read as UTF-16 and handed on
// as its UTF-8 text; any other listing byte for byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reconcile/listing_reader.h"

namespace velto {

// The bytes of a listing from its start, as the reader takes them: UTF-16 made UTF-8, the
// mark itself handed on as UTF-8's mark (which the reader passes over at a line's start), an
// unpaired surrogate, and a last lone byte, as "?". The form is seen from the first read, so
// that a listing of bytes costs no read more.
class ListingText : public ByteSource {
 public:
  explicit ListingText(ByteSource& bytes) : bytes_(bytes) {}

  std::size_t ReadSome(std::span<char> buffer) override;
  // Whether the listing is UTF-16: its text's offsets are then no places in the file.
  bool IsUtf16() const { return form_ == Form::Utf16Little || form_ == Form::Utf16Big; }

 private:
  enum class Form : std::uint8_t { Unknown, Bytes, Utf16Little, Utf16Big };
  static constexpr std::size_t kRawBuffer = 8192;

  // The first read, into `buffer`: the form seen from its first two bytes; the bytes read
  // given back for a listing of bytes, else 0 and the text after the mark made.
  std::size_t ReadFirst(std::span<char> buffer);
  // Decodes the bytes into `text_`, a code unit cut by their end kept for the next.
  void Decode(std::span<const char> bytes);
  // One code unit: a surrogate pair joined, an unpaired surrogate as "?".
  void Take(unsigned unit);
  // The end of the listing: what waits for a byte or a unit that never came, as "?".
  void Finish();

  ByteSource& bytes_;
  Form form_ = Form::Unknown;
  std::vector<char> raw_;
  std::string text_;  // decoded, not handed out yet from `taken_` on
  std::size_t taken_ = 0;
  int odd_byte_ = -1;  // the first byte of a code unit cut by a read's end
  unsigned high_ = 0;  // a high surrogate waiting for its low one
  bool ended_ = false;
};

}  // namespace velto
