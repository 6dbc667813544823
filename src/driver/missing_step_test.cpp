#include "driver/missing_step.h"

#include <gtest/gtest.h>

#include "dosservice/run_stop.h"
#include "platform/memory/file_system_memory.h"

namespace velto {
namespace {

class NoteCheck : public StatementCheck {
 public:
  void Before(Statement statement) override { last = statement; }
  Statement last = Statement::SplitCommandLine;
};

class MissingStepTest : public ::testing::Test {
 protected:
  MissingStepTest() {
    fs.AddDirectory("C:\\UPLOADS");
    fs.SetCurrentDirectoryForTest("C:\\UPLOADS");
    std::string listing;
    for (int n = 0; n < 3000; ++n) listing += "F" + std::to_string(n) + ".ZIP 1\r\n";
    fs.AddFile("C:\\UPLOADS\\DIR01.LST", listing);  // more than one buffer
  }

  MemoryFileSystem fs;
  NoteCheck check;
};

TEST_F(MissingStepTest, ReadsTheListingAgainAndClosesIt) {
  MissingStep step(fs, check);
  step.Note("F0.ZIP", "", 1, WalkedAs::File);
  const std::vector<std::string> lines = step.Section("DIR01.LST");
  ASSERT_EQ(lines.size(), 3000u + 2);  // title, rule, F1 to F2999, rule
  EXPECT_EQ(lines[2], "F1.ZIP        line 2");
  EXPECT_EQ(lines[3000], "F2999.ZIP     line 3000");
  EXPECT_TRUE(fs.OpenHandles().empty());
  EXPECT_EQ(check.last, Statement::WriteFooter);
}

// A refusal of the second reading stops the run as the first load's refusal would: a sharing
// or lock violation is 70, and the line says which file and why.
TEST_F(MissingStepTest, ARefusalStopsTheRunAsTheFirstLoadsWould) {
  struct Case {
    const char* why;
    FsCall call;
    std::uint32_t nth;
    DosError refusal;
    RunError error;
  };
  const Case cases[] = {
      {"open: sharing violation", FsCall::OpenListing, 1, DosError::SharingViolation,
       RunError::PermissionDenied},
      {"open: access denied", FsCall::OpenListing, 1, DosError::AccessDenied,
       RunError::PathFileAccessError},
      {"open: gone since", FsCall::OpenListing, 1, DosError::FileNotFound, RunError::FileNotFound},
      {"read: lock violation", FsCall::Read, 2, DosError::LockViolation,
       RunError::PermissionDenied},
      {"read: access denied", FsCall::Read, 1, DosError::AccessDenied,
       RunError::PathFileAccessError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs.ClearFaults();
    fs.FailCall(c.call, fs.CallCount(c.call) + c.nth, c.refusal);
    MissingStep step(fs, check);
    try {
      step.Section("DIR01.LST");
      ADD_FAILURE() << "the step went on";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.error, c.error);
      EXPECT_TRUE(stop.detail.starts_with("DIR01.LST: listing")) << stop.detail;
      const std::string_view why =
          c.refusal == DosError::FileNotFound ? "not found" : CauseText(c.refusal);
      EXPECT_NE(stop.detail.find(why), std::string::npos) << stop.detail;
    }
    EXPECT_TRUE(fs.OpenHandles().empty());
  }
}

}  // namespace
}  // namespace velto
