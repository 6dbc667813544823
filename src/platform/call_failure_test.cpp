#include "platform/call_failure.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace velto {
namespace {

constexpr ErrnoVerdict kFullDisk{ErrnoAction::ShortWrite, DosError::None, {}};
constexpr ErrnoVerdict kRefused{ErrnoAction::Refuse, DosError::AccessDenied, {}};
constexpr CriticalFault kWriteFault{CriticalError::WriteFault, DeviceKind::Disk};
constexpr ErrnoVerdict kDeviceFailure{ErrnoAction::Critical, DosError::None, kWriteFault};

// A write of ten bytes through system writes that answer `steps` in turn: what WriteAll
// answers, and the bytes each system write was offered.
TEST(WriteAllTest, TakesEverythingItCanAndStopsOnlyAsTheStepsSay) {
  const struct {
    const char* name;
    std::vector<WriteStep> steps;
    std::size_t taken;
    DosError error;
    std::vector<std::size_t> offered;
  } cases[] = {
      {"at once", {WriteStep::Took(10)}, 10, DosError::None, {10}},
      {"in parts", {WriteStep::Took(3), WriteStep::Took(7)}, 10, DosError::None, {10, 7}},
      {"interrupted, made again",
       {WriteStep::Again(), WriteStep::Took(4), WriteStep::Again(), WriteStep::Took(6)},
       10,
       DosError::None,
       {10, 10, 6, 6}},
      {"no byte taken: the disk is full",
       {WriteStep::Took(4), WriteStep::Took(0)},
       4,
       DosError::None,
       {10, 6}},
      {"a full disk's verdict",
       {WriteStep::Took(4), WriteStep::Failed(kFullDisk)},
       4,
       DosError::None,
       {10, 6}},
      {"refused",
       {WriteStep::Took(4), WriteStep::Failed(kRefused)},
       4,
       DosError::AccessDenied,
       {10, 6}},
      {"a device failure",
       {WriteStep::Failed(kDeviceFailure)},
       0,
       DeviceFailure(kWriteFault),
       {10}},
  };
  const std::string bytes = "0123456789";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::size_t> offered;
    std::size_t next = 0;
    const DosResult<std::size_t> answer = WriteAll(bytes, [&](std::span<const char> rest) {
      offered.push_back(rest.size());
      EXPECT_EQ(rest.data() + rest.size(), bytes.data() + bytes.size()) << "the rest, to the end";
      EXPECT_LT(next, c.steps.size()) << "no system write after the last step";
      return next < c.steps.size() ? c.steps[next++] : WriteStep::Took(0);
    });
    EXPECT_EQ(answer.value, c.taken);
    EXPECT_EQ(answer.error, c.error);
    EXPECT_EQ(offered, c.offered);
  }
}

TEST(WriteAllTest, NothingToWriteMakesNoSystemWrite) {
  int writes = 0;
  const DosResult<std::size_t> answer = WriteAll({}, [&](std::span<const char>) {
    ++writes;
    return WriteStep::Took(0);
  });
  EXPECT_EQ(answer.value, 0u);
  EXPECT_TRUE(answer.ok());
  EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace velto
