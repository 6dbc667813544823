#include "reconcile/write_position.h"

namespace velto {

namespace {

// Ctrl-Z, the end-of-file mark of a DOS text file.
constexpr char kCtrlZ = 26;

}  // namespace

std::uint64_t WindowStart(std::uint64_t size) {
  return size < kWritePositionWindow ? 0 : size - kWritePositionWindow;
}

bool NeedsLineEnd(std::uint64_t size, std::string_view window, std::string_view line_end) {
  if (size == 0 || WritePosition(size, window) != size) return false;
  return !window.ends_with(line_end);
}

std::uint64_t WritePosition(std::uint64_t size, std::string_view window) {
  const std::size_t at = window.find(kCtrlZ);
  return at == std::string_view::npos ? size : WindowStart(size) + at;
}

}  // namespace velto
