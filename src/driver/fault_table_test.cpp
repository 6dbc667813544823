// Every device failure and every refusal of the stop's tables, raised at each step of a whole
// run that can meet it: the error number and label reported, every file closed, the listing
// untouched, and exactly what the report holds afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
#include <variant>
#include <vector>

#include "driver/failure_report.h"
#include "driver/run.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

constexpr std::string_view kListing = "FOO.ZIP      8  05-15-90  Listed file\r\n";
constexpr std::string_view kOldReport = "OLD BLOCK\r\n";
constexpr std::string_view kTail = " FILES.BBS C:\\UPLOADS C:\\REPORTS\\NEW.TXT";
// The block's five header lines, and one entry line, with their line ends.
constexpr std::size_t kHeaderBytes = 24 + 45 + 44 + 82 + 82;
constexpr std::size_t kEntryLine = 46;

// What the report holds after the run, besides what it held before.
enum class ReportAfter : std::uint8_t {
  Missing,     // never created
  Prefix,      // the old bytes and the first `bytes` bytes of this run's block
  WholeBlock,  // the old bytes and this run's whole block
};

// One way a call can fail: a device failure, or a refusal with its DOS error code.
struct Fault {
  std::variant<DosError, CriticalFault> effect;
  int number;  // the run-time error; 0 for a run that ends normally
};

// A step of the run and the calls that make it, with the refusals it can meet.
struct Step {
  const char* name;
  FsCall call;
  std::uint32_t nth;
  bool report_exists;  // the run starts with C:\REPORTS\NEW.TXT holding kOldReport
  int label;
  ReportAfter after;
  std::size_t bytes;  // for ReportAfter::Prefix
  std::vector<Fault> refusals;
  std::optional<PlantedFault> also = std::nullopt;  // a second fault the step needs
};

constexpr CriticalFault Disk(CriticalError error) {
  return {error, DeviceKind::Disk};
}

// The device failures of the stop's table on a disk, each with its number.
const Fault kDeviceFailures[] = {
    {Disk(CriticalError::SharingViolation), 70}, {Disk(CriticalError::WriteProtect), 70},
    {Disk(CriticalError::UnknownUnit), 68},      {Disk(CriticalError::PrinterOutOfPaper), 27},
    {Disk(CriticalError::WriteFault), 25},       {Disk(CriticalError::NotReady), 71},
    {Disk(CriticalError::UnknownMedia), 72},     {Disk(CriticalError::OtherFailure), 57},
};

// Refusals of a read, a write or a close of a disk file: 70 for sharing and locks, else 75.
const std::vector<Fault> kHandleRefusals = {{DosError::AccessDenied, 75},
                                            {DosError::SharingViolation, 70},
                                            {DosError::LockViolation, 70},
                                            {DosError::InvalidHandle, 75}};

// The calls of a run over C:\UPLOADS: the listing (39 bytes, two reads: the bytes, then the
// end), 22 entries of which 21 unlisted, a block of 1371 bytes written as 512, 512 and 347.
const Step kSteps[] = {
    {"listing open",
     FsCall::OpenListing,
     1,
     true,
     1,
     ReportAfter::Prefix,
     0,
     {{DosError::AccessDenied, 75},
      {DosError::SharingViolation, 70},
      {DosError::LockViolation, 70},
      {DosError::FileNotFound, 53},
      {DosError::PathNotFound, 76},
      {DosError::TooManyOpenFiles, 53}}},
    {"listing read", FsCall::Read, 1, true, 200, ReportAfter::Prefix, 0, kHandleRefusals},
    {"listing read at its end", FsCall::Read, 2, true, 200, ReportAfter::Prefix, 0,
     kHandleRefusals},
    {"listing close", FsCall::Close, 1, true, 210, ReportAfter::Prefix, 0, kHandleRefusals},
    {"report open",
     FsCall::OpenReport,
     1,
     true,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::AccessDenied, 75},  // opens for writing only: still 75
      {DosError::SharingViolation, 70},
      {DosError::LockViolation, 70},
      {DosError::PathNotFound, 76},
      {DosError::TooManyOpenFiles, 75}}},
    {"report open for writing only",
     FsCall::OpenReport,
     2,
     true,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::AccessDenied, 75}, {DosError::SharingViolation, 70}},
     PlantedFault{FsCall::OpenReport, 1, FaultRepeat::Once, DosError::AccessDenied}},
    {"report create",
     FsCall::CreateReport,
     1,
     false,
     210,
     ReportAfter::Missing,
     0,
     {{DosError::CannotMake, 67},
      {DosError::TooManyOpenFiles, 67},
      {DosError::AccessDenied, 75},
      {DosError::PathNotFound, 76}}},
    {"close of the created report",
     FsCall::Close,
     2,
     false,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::AccessDenied, 75}}},
    {"open of the created report",
     FsCall::OpenReport,
     2,
     false,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::AccessDenied, 75}, {DosError::SharingViolation, 70}}},
    {"report lock",
     FsCall::Lock,
     1,
     true,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::LockViolation, 70}, {DosError::AccessDenied, 75}}},
    {"the report's size",
     FsCall::Size,
     1,
     true,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::InvalidFunction, 63}, {DosError::AccessDenied, 63}}},
    {"read of the last 128 bytes",
     FsCall::Read,
     3,
     true,
     210,
     ReportAfter::Prefix,
     0,
     {{DosError::AccessDenied, 75}, {DosError::LockViolation, 70}}},
    {"first block, among the entry lines", FsCall::Write, 1, true, 220, ReportAfter::Prefix, 0,
     kHandleRefusals},
    // Each write holds whole lines, 512 bytes or more: the header and 6 entry lines, then 12.
    {"second block, among the entry lines", FsCall::Write, 2, true, 220, ReportAfter::Prefix,
     kHeaderBytes + 6 * kEntryLine, kHandleRefusals},
    {"last block, at the close", FsCall::Write, 3, true, 300, ReportAfter::Prefix,
     kHeaderBytes + 18 * kEntryLine, kHandleRefusals},
    // Every refused commit is 75: the data did not reach the disk for certain.
    {"commit at the close",
     FsCall::Sync,
     1,
     true,
     300,
     ReportAfter::WholeBlock,
     0,
     {{DosError::AccessDenied, 75}, {DosError::LockViolation, 75}, {DosError::InvalidHandle, 75}}},
    {"report close", FsCall::Close, 2, true, 300, ReportAfter::WholeBlock, 0, kHandleRefusals},
    // Find First's answers for "nothing there" end the walk before it begins; a directory gone
    // since it was entered is no empty one.
    {"find first",
     FsCall::ListDirectory,
     1,
     true,
     210,
     ReportAfter::Prefix,
     kHeaderBytes,
     {{DosError::NoMoreFiles, 0},
      {DosError::FileNotFound, 0},
      {DosError::PathNotFound, 76},
      {DosError::AccessDenied, 75}}},
    // After five entries, all unlisted: the sixth one's status finds the directory gone.
    {"entry status",
     FsCall::EntryStatus,
     6,
     true,
     250,
     ReportAfter::Prefix,
     kHeaderBytes + 5 * kEntryLine,
     {{DosError::PathNotFound, 76}}},
};

class FaultTableTest : public ::testing::Test {
 protected:
  // The board: C:\UPLOADS with the listing, FOO.ZIP (listed) and 20 unlisted files; the run
  // started from C:\HOME with standard output redirected.
  void Reset(bool report_exists) {
    memory_ = std::make_unique<MemoryPlatform>();
    MemoryFileSystem& fs = memory_->file_system;
    fs.AddDirectory("HOME");
    fs.AddFile("UPLOADS\\FILES.BBS", kListing);
    fs.AddFile("UPLOADS\\FOO.ZIP", "12345678");
    for (int i = 10; i < 30; ++i) fs.AddFile("UPLOADS\\F" + std::to_string(i) + ".DAT", "x");
    if (report_exists) {
      fs.AddFile("REPORTS\\NEW.TXT", kOldReport);
    } else {
      fs.AddDirectory("REPORTS");
    }
    fs.SetCurrentDirectoryForTest("C:\\HOME");
    memory_->console.facts.standard_output_is_console = false;
    memory_->console.facts.standard_input_is_console = false;
    memory_->clock.SetDate({1990, 5, 15});
    memory_->clock.SetTime({14, 7, 32, 0});
  }

  int Run() {
    Platform platform = memory_->platform();
    return RunVelto(platform, kTail);
  }
  MemoryFileSystem& fs() { return memory_->file_system; }
  std::optional<std::string> Report() { return fs().Contents("C:\\REPORTS\\NEW.TXT"); }

  // The block a run without faults adds, and the one for a walk that finds nothing.
  void SetUp() override {
    Reset(false);
    ASSERT_EQ(Run(), 0);
    block_ = Report().value_or("");
    Reset(false);
    fs().FailCall(FsCall::ListDirectory, 1, DosError::NoMoreFiles);
    ASSERT_EQ(Run(), 0);
    nothing_done_ = Report().value_or("");
  }

  // What the report must hold after a failure at the step.
  std::optional<std::string> Expected(const Step& step, int number) const {
    const std::string old = step.report_exists ? std::string(kOldReport) : std::string();
    if (number == 0) {
      return old + (step.call == FsCall::ListDirectory ? nothing_done_ : ShortWalk(step.bytes));
    }
    switch (step.after) {
      case ReportAfter::Missing:
        return std::nullopt;
      case ReportAfter::Prefix:
        return old + block_.substr(0, step.bytes);
      case ReportAfter::WholeBlock:
        return old + block_;
    }
    return std::nullopt;
  }

  // The block of a walk cut short after the entry lines in its first `bytes` bytes.
  std::string ShortWalk(std::size_t bytes) const {
    const std::size_t footer = block_.size() - block_.rfind(std::string(80, '-'));
    return block_.substr(0, bytes) + block_.substr(block_.size() - footer);
  }

  std::unique_ptr<MemoryPlatform> memory_;
  std::string block_;
  std::string nothing_done_;
};

TEST_F(FaultTableTest, TheCallsOfARunAreThoseTheTableNames) {
  Reset(true);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(block_.size(), 1371u);
  EXPECT_EQ(block_.substr(kHeaderBytes, 7), "F10.DAT");
  EXPECT_EQ(fs().CallCount(FsCall::OpenListing), 1u);
  EXPECT_EQ(fs().CallCount(FsCall::OpenReport), 1u);
  EXPECT_EQ(fs().CallCount(FsCall::Read), 3u);
  EXPECT_EQ(fs().CallCount(FsCall::Size), 1u);
  EXPECT_EQ(fs().CallCount(FsCall::Write), 3u);
  EXPECT_EQ(fs().CallCount(FsCall::Close), 2u);
  // One read of the directory; a status for each of the 21 unlisted entries, none for the
  // listed FOO.ZIP.
  EXPECT_EQ(fs().CallCount(FsCall::ListDirectory), 1u);
  EXPECT_EQ(fs().CallCount(FsCall::EntryStatus), 21u);
  Reset(false);
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(fs().CallCount(FsCall::OpenListing), 1u);
  EXPECT_EQ(fs().CallCount(FsCall::OpenReport), 2u);
  EXPECT_EQ(fs().CallCount(FsCall::CreateReport), 1u);
  EXPECT_EQ(fs().CallCount(FsCall::Close), 3u);
}

TEST_F(FaultTableTest, EachFailureAtEachStepGivesItsNumberLabelAndState) {
  for (const Step& step : kSteps) {
    std::vector<Fault> faults(std::begin(kDeviceFailures), std::end(kDeviceFailures));
    faults.insert(faults.end(), step.refusals.begin(), step.refusals.end());
    for (const Fault& fault : faults) {
      SCOPED_TRACE(testing::Message() << step.name << ", expecting " << fault.number);
      Reset(step.report_exists);
      if (step.also) fs().Plant(*step.also);
      fs().Plant({step.call, step.nth, FaultRepeat::Once, fault.effect});
      const int code = Run();
      const std::string& output = memory_->console.StandardOutput();
      EXPECT_EQ(fs().FaultsFired(), step.also ? 2u : 1u);
      EXPECT_EQ(code, fault.number) << output;
      if (fault.number == 0) {
        EXPECT_EQ(output, "");
      } else {
        const std::regex line("\r\n" + std::string(MessageText(fault.number)) + " in line " +
                              std::to_string(step.label) +
                              " of module VELTO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
        EXPECT_TRUE(std::regex_match(output, line)) << output;
      }
      EXPECT_TRUE(fs().OpenHandles().empty());
      EXPECT_EQ(fs().Contents("C:\\UPLOADS\\FILES.BBS"), std::string(kListing));
      EXPECT_EQ(Report(), Expected(step, fault.number));
    }
  }
}

// An entry whose status is refused (gone since the directory was read, or one the system will
// not look at) is no ordinary file: the walk passes over it and goes on.
TEST_F(FaultTableTest, AnEntryWhoseStatusIsRefusedIsPassedOver) {
  for (const DosError refusal : {DosError::FileNotFound, DosError::AccessDenied}) {
    Reset(false);
    fs().FailCall(FsCall::EntryStatus, 6, refusal);
    EXPECT_EQ(Run(), 0);
    const std::size_t line = kHeaderBytes + 5 * kEntryLine;
    EXPECT_EQ(block_.substr(line, 7), "F15.DAT");
    EXPECT_EQ(Report(), block_.substr(0, line) + block_.substr(line + kEntryLine));
  }
}

// A failure while the stop closes the report is reported after the one that stopped the run;
// the report then keeps only what reached the disk before.
TEST_F(FaultTableTest, AFailureOfTheStopsCloseIsReportedToo) {
  Reset(true);
  fs().FailCall(FsCall::ListDirectory, 1, Disk(CriticalError::NotReady));
  fs().FailCall(FsCall::Write, 1, DosError::AccessDenied);
  EXPECT_EQ(Run(), 71);
  const std::regex lines(
      "\r\nDisk not ready in line 210 of module VELTO    at address [0-9A-F:]{9}\r\n"
      "\r\nPath/File access error in line 210 of module VELTO    at address [0-9A-F:]{9}\r\n");
  EXPECT_TRUE(std::regex_match(memory_->console.StandardOutput(), lines))
      << memory_->console.StandardOutput();
  EXPECT_TRUE(fs().OpenHandles().empty());
  EXPECT_EQ(Report(), std::string(kOldReport));
}

// A report that ends in a Ctrl-Z and a few bytes after it gets the block written from the
// Ctrl-Z on, over those bytes. A run whose first write fails there leaves the report exactly as
// it found it, for a Ctrl-Z at each distance from the end; beyond the last 128 bytes the block
// goes at the end, and the cut-back alone restores the file.
TEST_F(FaultTableTest, AFailedWriteOverTheBytesAfterACtrlZLeavesTheReportAsItWas) {
  // How the run's first write fails, and the number it stops with.
  struct FirstWrite {
    std::string what;
    std::function<void(MemoryFileSystem&)> plant;
    int number;
  };
  std::vector<FirstWrite> failures = {
      {"disk full at once", [](MemoryFileSystem& fs) { fs.SetDiskCapacity(0); }, 61},
      {"disk full after 7 bytes more", [](MemoryFileSystem& fs) { fs.SetDiskCapacity(7); }, 61},
      {"disk full at the close of a block of one write",
       [](MemoryFileSystem& fs) {
         fs.FailCall(FsCall::ListDirectory, 1, DosError::NoMoreFiles);
         fs.SetDiskCapacity(3);
       },
       61},
  };
  for (const Fault& fault : kHandleRefusals) {
    failures.push_back({"refused",
                        [=](MemoryFileSystem& fs) {
                          fs.Plant({FsCall::Write, 1, FaultRepeat::Once, fault.effect});
                        },
                        fault.number});
  }
  for (const Fault& fault : kDeviceFailures) {
    failures.push_back({"device failure",
                        [=](MemoryFileSystem& fs) {
                          fs.Plant({FsCall::Write, 1, FaultRepeat::Once, fault.effect});
                        },
                        fault.number});
  }
  std::string lines;
  for (int i = 0; i < 3; ++i) lines += kOldReport;
  for (const std::size_t distance : {1, 2, 60, 127, 128, 129}) {
    // The Ctrl-Z stands `distance` bytes from the end, itself counted; the bytes after it
    // hold no line end.
    const std::string old = lines + std::string(130, 'j') + '\x1a' + std::string(distance - 1, 'k');
    for (const FirstWrite& failure : failures) {
      SCOPED_TRACE(testing::Message() << "Ctrl-Z " << distance << " from the end, " << failure.what
                                      << ", expecting " << failure.number);
      Reset(true);
      fs().AddFile("REPORTS\\NEW.TXT", old);
      failure.plant(fs());
      EXPECT_EQ(Run(), failure.number) << memory_->console.StandardOutput();
      EXPECT_TRUE(fs().OpenHandles().empty());
      EXPECT_EQ(Report(), old);
    }
  }
}

}  // namespace
}  // namespace velto
