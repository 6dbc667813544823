#pragma once
// Whole lines waiting to be written out, in storage kept from block to block: a line is made
// in place at the end, so that a line of many fields is written once, not built apart and
// copied in.

#include <cstddef>
#include <memory>
#include <string_view>

namespace velto {

class LineBuffer {
 public:
  // Room for `count` more characters at the end, to be written and then taken by Take; the
  // storage grows, keeping what it holds, when they do not fit. Valid until the next Room.
  char* Room(std::size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    return data_.get() + size_;
  }
  // Takes what was written into the room, up to `end`.
  void Take(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  // Adds the text at the end.
  void Append(std::string_view text);
  // What it holds; the characters stay where they are until the next Room or Append.
  std::string_view Text() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  // Empties it; the storage is kept for the lines to come.
  void Clear() { size_ = 0; }

 private:
  // Moves what it holds into storage with room for `count` more characters.
  void Grow(std::size_t count);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace velto
