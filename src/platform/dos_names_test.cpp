#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(MatchesPatternTest, DosWildcardsOnTheNameAsGiven) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "A.B.C", true},
      {"*.TXT", "A.TXT", true},
      {"*.TXT", "A.TXT.BAK", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},
      {"READ*.*", "README", true},
      {"READ*.*", "READ.ME", true},
      {"READ*.*", "REDME", false},
      {"*", "X.Y", true},
      {"FILES.BBS", "FILES.BBS", true},
      {"FILES.BBS", "FILES.BB", false},
      {"", "X", false},
      {"*A*B", "XAYAB", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.name);
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches);
  }
}

}  // namespace
}  // namespace velto
