#include "platform/windows/text_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// Standard error's lines end as the screen's and the report's: a "2>&1" log has one kind.
TEST(WithCrLf, EveryLineEndACrLf) {
  const struct {
    std::string text;
    std::string ended;
  } cases[] = {
      {"velto: X: listing not found\n", "velto: X: listing not found\r\n"},
      {"one\ntwo\n", "one\r\ntwo\r\n"},
      {"already\r\n", "already\r\n"},
      {"\n", "\r\n"},
      {"no end", "no end"},
      {"cr\rlf\n", "cr\rlf\r\n"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(windows::WithCrLf(c.text), c.ended) << c.text;
}

}  // namespace
}  // namespace velto
