// The fault sweep: every kind of call of the file system failed at its 1st, 2nd, 3rd ... call
// in turn, until the run makes no more such calls, on runs that between them make every kind.
// A device failure stops the run with the error of the stop's table for it, a refusal with an
// error of the table or none; either way every file is closed, nothing but the report has
// changed, and the report holds its old bytes and whole lines after them.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dosservice/run_error.h"
#include "driver/run.h"
#include "platform/dos_names.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

constexpr std::string_view kListing =
    "FOO.ZIP      8  05-15-90  Listed file\r\n"
    "GONE.ZIP     3  05-15-90  Listed, not there\r\n";
constexpr std::string_view kReport = "C:\\UPLOADS\\NEW.TXT";
constexpr std::string_view kLines = "/srv/new-lines.txt";  // --lines, where a board asks it

// A run the sweep fails: its board and how it ends without a fault.
struct Board {
  const char* what;
  std::optional<std::string> old_report;  // none: the run makes the report
  bool missing = false;                   // --missing
  std::optional<std::uint64_t> capacity;  // a disk that fills
  int number = 0;                         // the run's own end: 0, or 61 for a full disk
  bool lines = false;                     // --lines kLines
  bool copies = false;                    // --duplicates and --future
};

const Board kBoards[] = {
    {"a run that makes the report", std::nullopt, false, std::nullopt, 0},
    {"a run on an old report", "OLD BLOCK\r\n", false, std::nullopt, 0},
    {"--missing on a report that ends in a Ctrl-Z", "OLD BLOCK\r\n\x1a tail", true, std::nullopt,
     0},
    {"a disk that fills in the first block", "OLD BLOCK\r\n", false, 600, 61},
    {"--lines to a new lines file", std::nullopt, false, std::nullopt, 0, true},
    {"--missing, --duplicates and --future over files of one size", "OLD BLOCK\r\n", true,
     std::nullopt, 0, false, true},
};

// The device failures, taken in turn from one call to the next.
constexpr CriticalError kFailures[] = {
    CriticalError::SharingViolation,  CriticalError::WriteProtect, CriticalError::UnknownUnit,
    CriticalError::PrinterOutOfPaper, CriticalError::WriteFault,   CriticalError::NotReady,
    CriticalError::UnknownMedia,      CriticalError::OtherFailure,
};

class FaultSweepTest : public ::testing::Test {
 protected:
  // The board on drive C:, started from C:\HOME\SYSOP, checking C:\UPLOADS.
  void Reset(const Board& board) {
    memory_ = std::make_unique<MemoryPlatform>();
    fs().AddDirectory("HOME\\SYSOP");
    if (board.lines) fs().AddDirectory("SRV");
    fs().AddFile("UPLOADS\\FILES.BBS", kListing);
    fs().AddFile("UPLOADS\\FOO.ZIP", "12345678");
    for (int i = 10; i < 16; ++i) fs().AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
    if (board.old_report) fs().AddFile(kReport, *board.old_report);
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    memory_->console.facts.standard_output_is_console = false;
    memory_->console.facts.standard_input_is_console = false;
    memory_->clock.SetDate({1990, 5, 15});
    memory_->clock.SetTime({14, 7, 32, 0});
    if (board.capacity) fs().SetDiskCapacity(*board.capacity);
  }

  int Run(const Board& board) {
    Platform platform = memory_->platform();
    RunOptions options;
    options.missing = board.missing;
    if (board.lines) options.lines = std::string(kLines);
    options.duplicates = board.copies;
    options.future = board.copies;
    return RunVelto(platform, " files.bbs c:\\uploads new.txt", options);
  }

  MemoryFileSystem& fs() { return memory_->file_system; }

  // The tree but the report and the lines file.
  std::map<std::string, std::string> Others() {
    std::map<std::string, std::string> tree = fs().Tree();
    const std::string lines = NameAsGiven(MemoryFileSystem::TreePathOfLines(kLines));
    std::erase_if(tree, [&](const auto& node) {
      const std::string name = NameAsGiven(node.first);
      return name == kReport || name.ends_with(lines);
    });
    return tree;
  }

  // What every run of the sweep must leave: every file closed, nothing but the report
  // changed, the report's old bytes kept up to the write position and whole lines after it.
  // A failed cut (`kind` Truncate) is the one failure that leaves the torn bytes of the write
  // it was to undo.
  void ExpectLeftClean(const Board& board, const std::map<std::string, std::string>& before,
                       FsCall kind) {
    EXPECT_TRUE(fs().OpenHandles().empty());
    EXPECT_EQ(Others(), before);
    const std::string report = fs().Contents(kReport).value_or("");
    const std::string old_report = board.old_report.value_or("");
    const std::string old = old_report.substr(0, old_report.find('\x1a'));
    ASSERT_EQ(report.substr(0, old.size()), old);
    const std::string added = report.substr(old.size());
    if (kind != FsCall::Truncate && added != old_report.substr(old.size())) {
      EXPECT_TRUE(added.empty() || added.ends_with("\r\n")) << added;
    }
  }

  // Every kind of call was failed at least once: the twin can fault every call of the seam,
  // and these boards between them make every kind.
  static void ExpectEveryKindFired(const std::vector<bool>& fired) {
    for (FsCall kind : kEveryFsCall) {
      EXPECT_TRUE(fired[static_cast<std::size_t>(kind)]) << "kind " << static_cast<int>(kind);
    }
  }

  std::unique_ptr<MemoryPlatform> memory_;
};

// A device failure at any call stops the run with the error for it (or the run's own error,
// met first), and leaves the board clean.
TEST_F(FaultSweepTest, EveryDeviceFailureAtEveryCallStopsWithItsError) {
  std::vector<bool> fired(kFsCallKinds, false);
  for (const Board& board : kBoards) {
    for (FsCall kind : kEveryFsCall) {
      for (std::uint32_t nth = 1;; ++nth) {
        const CriticalFault fault{kFailures[nth % std::size(kFailures)], DeviceKind::Disk};
        SCOPED_TRACE(testing::Message()
                     << board.what << ", kind " << static_cast<int>(kind) << " call " << nth);
        Reset(board);
        const std::map<std::string, std::string> before = Others();
        fs().FailCall(kind, nth, fault);
        const int code = Run(board);
        if (fs().FaultsFired() == 0) {
          EXPECT_EQ(code, board.number);
          break;
        }
        fired[static_cast<std::size_t>(kind)] = true;
        const int expected = Number(RunErrorFor(fault));
        if (board.number == 0) {
          EXPECT_EQ(code, expected);
        } else {
          EXPECT_TRUE(code == expected || code == board.number) << code;
        }
        ExpectLeftClean(board, before, kind);
      }
    }
  }
  ExpectEveryKindFired(fired);
}

// A refusal at any call ends the run normally or with an error of the table, and leaves the
// board clean.
TEST_F(FaultSweepTest, EveryRefusalAtEveryCallLeavesTheBoardClean) {
  std::vector<bool> fired(kFsCallKinds, false);
  for (const Board& board : kBoards) {
    for (FsCall kind : kEveryFsCall) {
      for (std::uint32_t nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message()
                     << board.what << ", kind " << static_cast<int>(kind) << " call " << nth);
        Reset(board);
        const std::map<std::string, std::string> before = Others();
        fs().FailCall(kind, nth, DosError::AccessDenied);
        const int code = Run(board);
        if (fs().FaultsFired() == 0) break;
        fired[static_cast<std::size_t>(kind)] = true;
        EXPECT_TRUE(code == 0 ||
                    MessageText(static_cast<std::uint8_t>(code)) != "Unprintable error")
            << code;
        ExpectLeftClean(board, before, kind);
      }
    }
  }
  ExpectEveryKindFired(fired);
}

}  // namespace
}  // namespace velto
