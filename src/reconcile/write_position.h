#pragma once
// Where a run's block goes in an existing report: over the first Ctrl-Z among the file's last
// 128 bytes, else at its end.

#include <cstdint>
#include <string_view>

namespace velto {

// The write position is sought among this many bytes at the end of the file.
inline constexpr std::uint64_t kWritePositionWindow = 128;

// The offset of the first byte of the window for a file of `size` bytes: size - 128, or 0 for a
// shorter file.
std::uint64_t WindowStart(std::uint64_t size);

// The write position for a file of `size` bytes whose window, read from WindowStart(size),
// gave `window` (fewer bytes when the read stopped early): the offset of the first Ctrl-Z in
// it, else `size`. An empty file gives 0.
std::uint64_t WritePosition(std::uint64_t size, std::string_view window);

// Whether a block written at the end of a file of `size` bytes whose window (as above) gave
// `window` needs a line end first to begin on a line of its own: the file is not empty, holds no
// Ctrl-Z in the window and does not end in `line_end` (a line torn by a crash, a report of LF
// lines).
bool NeedsLineEnd(std::uint64_t size, std::string_view window, std::string_view line_end = "\r\n");

}  // namespace velto
