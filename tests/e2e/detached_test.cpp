// velto without a terminal, as cron or a detached job runs it: nothing is shown, so nothing
// is waited for.

#include <chrono>
#include <filesystem>

#include "e2e_support.h"

namespace velto::e2e {
namespace {

class DetachedTest : public E2eTest {};

TEST_F(DetachedTest, TheSampleBoardRunsWithoutPauses) {
  std::filesystem::copy(std::string(VELTO_SOURCE_DIR) + "/examples/board", At("SAMPLE-BOARD"));
  const auto start = std::chrono::steady_clock::now();
  const RunResult result = RunVelto({"FILES.BBS", "SAMPLE-BOARD", "NEW.TXT"}, temp_.path());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(FindIgnoringCase(At("SAMPLE-BOARD"), "NEW.TXT").empty());
  // The two pauses alone would take 4.9 s.
  EXPECT_LT(took.count(), 1.0) << "seconds";
}

}  // namespace
}  // namespace velto::e2e
