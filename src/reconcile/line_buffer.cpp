#include "reconcile/line_buffer.h"

#include <algorithm>
#include <cstring>

namespace velto {

namespace {

// The first storage: a block of 512 bytes and more with the line that completes it fits,
// so a report of short lines never grows it.
constexpr std::size_t kFirstCapacity = 1024;

}  // namespace

void LineBuffer::Append(std::string_view text) {
  char* at = Room(text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  Take(at + text.size());
}

void LineBuffer::Grow(std::size_t count) {
  const std::size_t capacity = std::max({kFirstCapacity, 2 * capacity_, size_ + count});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace velto
