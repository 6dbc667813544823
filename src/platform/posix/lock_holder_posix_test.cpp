#include "platform/posix/lock_holder_posix.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace velto::posix {
namespace {

TEST(LockHolderTest, TheHolderOfTheFileOtherThanThisProcess) {
  constexpr long kSelf = 100;
  const struct {
    const char* name;
    const char* locks;
    long holder;
  } cases[] = {
      {"the holder", "1: FLOCK  ADVISORY  WRITE 4321 08:01:5678 0 EOF\n", 4321},
      {"another file's holder", "1: FLOCK  ADVISORY  WRITE 4321 08:01:5679 0 EOF\n", 0},
      {"this process holds it: its waiter is no holder",
       "1: FLOCK  ADVISORY  WRITE 100 08:01:5678 0 EOF\n"
       "1: -> FLOCK  ADVISORY  WRITE 4321 08:01:5678 0 EOF\n",
       0},
      {"a waiter listed before the holder",
       "1: -> FLOCK  ADVISORY  WRITE 4321 08:01:5678 0 EOF\n"
       "2: POSIX  ADVISORY  WRITE 999 08:01:5678 0 EOF\n",
       999},
      {"among other files' locks",
       "1: POSIX  ADVISORY  READ 12 fd:00:1 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 4321 08:01:5678 0 EOF\n",
       4321},
      {"a short line", "1: FLOCK\n", 0},
      {"nothing", "", 0},
  };
  for (const auto& c : cases) {
    std::istringstream locks(c.locks);
    EXPECT_EQ(LockHolderIn(locks, "08:01:5678", kSelf), c.holder) << c.name;
  }
}

}  // namespace
}  // namespace velto::posix
