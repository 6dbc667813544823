#include "reconcile/listing_text.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_names.h"

namespace velto {
namespace {

constexpr unsigned kHighFirst = 0xD800;
constexpr unsigned kLowFirst = 0xDC00;
constexpr unsigned kLowLast = 0xDFFF;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

}  // namespace

std::size_t ListingText::ReadSome(std::span<char> buffer) {
  if (buffer.empty()) return 0;
  if (form_ == Form::Unknown) {
    // The caller's buffer sees the first bytes, unless it is too small to see the mark.
    char two[2];
    const std::span<char> first = buffer.size() >= 2 ? buffer : std::span<char>(two);
    const std::size_t read = ReadFirst(first);
    if (form_ == Form::Bytes && first.data() == buffer.data()) return read;
    if (form_ == Form::Bytes) text_.assign(two, read);
  }
  if (taken_ == text_.size() && form_ == Form::Bytes) return bytes_.ReadSome(buffer);
  while (taken_ == text_.size()) {
    text_.clear();
    taken_ = 0;
    if (ended_) return 0;
    const std::size_t read = bytes_.ReadSome(raw_);
    if (read == 0) {
      Finish();
    } else {
      Decode(std::span<const char>(raw_).first(read));
    }
  }
  const std::size_t count = std::min(buffer.size(), text_.size() - taken_);
  std::memcpy(buffer.data(), text_.data() + taken_, count);
  taken_ += count;
  return count;
}

std::size_t ListingText::ReadFirst(std::span<char> buffer) {
  std::size_t read = bytes_.ReadSome(buffer);
  // One byte tells nothing yet: the second decides.
  while (read == 1) {
    const std::size_t more = bytes_.ReadSome(buffer.subspan(1));
    if (more == 0) break;
    read += more;
  }
  const bool little = read >= 2 && Byte(buffer[0]) == 0xFF && Byte(buffer[1]) == 0xFE;
  const bool big = read >= 2 && Byte(buffer[0]) == 0xFE && Byte(buffer[1]) == 0xFF;
  if (!little && !big) {
    form_ = Form::Bytes;
    return read;
  }
  form_ = little ? Form::Utf16Little : Form::Utf16Big;
  raw_.resize(kRawBuffer);
  text_ = kUtf8Mark;
  Decode(buffer.subspan(2, read - 2));
  return 0;
}

void ListingText::Decode(std::span<const char> bytes) {
  for (const char c : bytes) {
    if (odd_byte_ < 0) {
      odd_byte_ = Byte(c);
      continue;
    }
    const unsigned first = static_cast<unsigned>(odd_byte_);
    odd_byte_ = -1;
    Take(form_ == Form::Utf16Little ? (Byte(c) << 8 | first) : (first << 8 | Byte(c)));
  }
}

void ListingText::Take(unsigned unit) {
  if (high_ != 0) {
    const unsigned high = high_;
    high_ = 0;
    if (unit >= kLowFirst && unit <= kLowLast) {
      AppendUtf8(text_, 0x10000 + ((high - kHighFirst) << 10) + (unit - kLowFirst));
      return;
    }
    text_ += '?';  // the high one unpaired; the unit goes on as itself
  }
  if (unit >= kHighFirst && unit < kLowFirst) {
    high_ = unit;
  } else if (unit >= kLowFirst && unit <= kLowLast) {
    text_ += '?';
  } else {
    AppendUtf8(text_, unit);
  }
}

void ListingText::Finish() {
  ended_ = true;
  if (high_ != 0) text_ += '?';
  if (odd_byte_ >= 0) text_ += '?';
  high_ = 0;
  odd_byte_ = -1;
}

}  // namespace velto
