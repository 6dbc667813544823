// The report's write position under any existing file, and the block that goes there.

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "checks.h"
#include "dosservice/run_stop.h"
#include "dosservice/statement.h"
#include "platform/memory/clock_memory.h"
#include "platform/memory/file_system_memory.h"
#include "property.h"
#include "reconcile/report_file.h"
#include "reconcile/report_file_testing.h"
#include "reconcile/write_position.h"

namespace velto::fuzz {
namespace {

constexpr char kCtrlZ = 26;

// The first Ctrl-Z at or after the start of the last 128 bytes, else the end: worked out on its
// own from the whole file.
std::uint64_t ExpectedPosition(std::string_view file) {
  const std::size_t start = file.size() < 128 ? 0 : file.size() - 128;
  const std::size_t at = file.find(kCtrlZ, start);
  return at == std::string_view::npos ? file.size() : at;
}

// The search over a file held whole.
void CheckWholeFile(std::string_view file) {
  const std::uint64_t size = file.size();
  const std::uint64_t start = WindowStart(size);
  const std::uint64_t position = WritePosition(size, file.substr(start));
  RequireThat(position == ExpectedPosition(file),
              [&] { return "position " + std::to_string(position) + " for " + Printable(file); });
  Require(position >= start && position <= size, "a position outside the last 128 bytes");
  Require(position == size || file[position] == kCtrlZ, "a position on no Ctrl-Z");
}

// The search for any size up to 2^64 - 1, with a window read in full or cut short: a position
// in the window or the size, never an overflow.
void CheckAnySize(std::string_view bytes) {
  if (bytes.size() < sizeof(std::uint64_t)) return;
  std::uint64_t size = 0;
  std::memcpy(&size, bytes.data(), sizeof size);
  const std::uint64_t start = WindowStart(size);
  Require(start <= size && size - start <= kWritePositionWindow, "a window of another length");
  std::string_view window = bytes.substr(sizeof size);
  window = window.substr(0, static_cast<std::size_t>(size - start));
  const std::uint64_t position = WritePosition(size, window);
  const std::size_t at = window.find(kCtrlZ);
  const std::uint64_t expected = at == std::string_view::npos ? size : start + at;
  RequireThat(position == expected, [&] {
    return "position " + std::to_string(position) + " for size " + std::to_string(size);
  });
}

class NoRequests : public StatementCheck {
 public:
  void Before(Statement) override {}
};

// Header, "Nothing Done" and footer written to C:\R.TXT holding `old`, on a disk with room
// for `room` bytes more when given; gives the file after and the run-time error (0 for none).
std::pair<std::string, int> AppendBlock(const std::string* old,
                                        std::optional<std::uint64_t> room = std::nullopt) {
  MemoryFileSystem file_system;
  file_system.AddDirectory("SCAN");
  if (old != nullptr) file_system.AddFile("R.TXT", *old);
  if (room) file_system.SetDiskCapacity(*room);
  FakeClock clock;
  clock.SetDate({1990, 5, 15});
  clock.SetTime({14, 7, 32, 0});
  NoRequests check;
  ReportFile report(file_system, clock, check);
  int number = 0;
  try {
    WriteReportHeader(report, "C:\\R.TXT", "C:\\SCAN", "FILES.BBS");
    report.WriteNothingDone();
    report.WriteReportFooter();
  } catch (const RunStop& stop) {
    number = Number(stop.error);
  }
  Require(file_system.OpenHandles().empty(), "the report is left open");
  return {file_system.Contents("C:\\R.TXT").value_or(""), number};
}

// Through the report: the block begins at the write position (after a CR LF when it is the
// end of a file that does not end in one), nothing before it changes, and the file ends with
// the block (a block is longer than the 128 bytes searched).
void CheckAppend(std::string_view bytes) {
  static const std::string block = AppendBlock(nullptr).first;
  const std::string old(bytes);
  const std::string after = AppendBlock(&old).first;
  const std::uint64_t position = ExpectedPosition(old);
  const bool torn = !old.empty() && position == old.size() && !old.ends_with("\r\n");
  const std::string lead = torn ? "\r\n" : "";
  Require(after.compare(0, position, old, 0, position) == 0, "a byte before the block changed");
  Require(after.size() == position + lead.size() + block.size(),
          "the file does not end with the block");
  Require(after.compare(position, lead.size() + block.size(), lead + block) == 0,
          "the block is not whole or not on a line of its own");
  Require(after.size() >= old.size(), "the report was shortened");
}

// A disk with room for fewer bytes than the block needs beyond the old end: the write that
// fills it, over the bytes after a Ctrl-Z or at the end, leaves the file exactly as it was.
void CheckFullDisk(std::string_view bytes) {
  const std::string old(bytes);
  const std::uint64_t room = old.empty() ? 0 : static_cast<unsigned char>(old.back()) % 64;
  const std::pair<std::string, int> run = AppendBlock(&old, room);
  const std::string& after = run.first;
  const int number = run.second;
  RequireThat(number == 61, [&] { return "stopped with " + std::to_string(number); });
  RequireThat(after == old, [&] { return "the full disk left " + Printable(after); });
}

}  // namespace

void CheckWritePosition(std::string_view bytes) {
  CheckWholeFile(bytes);
  CheckAnySize(bytes);
  CheckAppend(bytes);
  CheckFullDisk(bytes);
}

}  // namespace velto::fuzz
