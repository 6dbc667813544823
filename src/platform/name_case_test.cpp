#include "platform/name_case.h"

#include <gtest/gtest.h>

#include "platform/case_rule_testing.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

TEST(EqualIgnoringCaseTest, AsciiRuleAloneOrEveryLetterByATable) {
  const struct {
    const char* a;
    const char* b;
    bool by_ascii;
    bool by_table;
  } cases[] = {
      {"GOOD.ZIP", "good.zip", true, true},
      {"GOOD.ZIP", "GOOD.ZIQ", false, false},
      {"\u041F\u0420\u0418\u0412\u0415\u0422.ZIP", "\u043F\u0440\u0438\u0432\u0435\u0442.zip",
       false, true},  // ПРИВЕТ.ZIP, привет.zip
      {"\u00C9T\u00C9.TXT", "\u00E9t\u00E9.txt", false, true},  // ÉTÉ, été
      {"\u0401", "\u0451", false, true},                        // Ё, ё
      {"\u00FF", "\u0178", false, true},                        // ÿ, Ÿ: two bytes each
      {"\u2C65.ZIP", "\u023A.zip", false, true},                // ⱥ, Ⱥ: three bytes and two
      {"\u00C9", "E", false, false},                            // no letter becomes another
      {"\u00F7", "\u00D7", false, false},                       // ÷ and × are no pair
      {"\xC3", "\xC3", true, true},                             // no UTF-8: byte for byte
      {"\xC3x", "\xC3X", true, true},
      {"\xE9t\xE9", "\xC9T\xC9", false, false},                // Latin-1 bytes: no letters
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false, false},  // beyond the BMP: as they are
      {"", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b, CaseRule{}), c.by_ascii);
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b, SampleTableRule()), c.by_table);
    // The keys agree with the comparison: a map or a hash finds what it finds.
    EXPECT_EQ(CaseKey(c.a, SampleTableRule()) == CaseKey(c.b, SampleTableRule()), c.by_table);
    EXPECT_EQ(CaseKey(c.a, CaseRule{}) == CaseKey(c.b, CaseRule{}), c.by_ascii);
  }
}

TEST(CaseKeyTest, TheNameInCapitalsByTheRule) {
  EXPECT_EQ(CaseKey("good\u00E9.zip", CaseRule{}), "GOOD\u00E9.ZIP");
  EXPECT_EQ(CaseKey("good\u00E9.zip", SampleTableRule()), "GOOD\u00C9.ZIP");
  EXPECT_EQ(CaseKey("\u0451\xFF!", SampleTableRule()), "\u0401\xFF!");
}

TEST(HasNonAsciiTest, AnyByteAbove127AnywhereInTheText) {
  EXPECT_FALSE(HasNonAscii(""));
  EXPECT_FALSE(HasNonAscii("A LONG NAME OF ASCII.TXT"));
  EXPECT_TRUE(HasNonAscii("A LONG NAME OF ASCII.TX\x80"));
  EXPECT_TRUE(HasNonAscii("\xFF LONG NAME"));
  EXPECT_TRUE(HasNonAscii("\xC3\xA9"));
}

TEST(Utf8CharactersTest, CodePointsOfValidUtf8Only) {
  EXPECT_EQ(Utf8Characters(""), 0u);
  EXPECT_EQ(Utf8Characters("README.TXT"), 10u);
  EXPECT_EQ(Utf8Characters("\u041F\u0420\u0418.ZIP"), 7u);
  EXPECT_EQ(Utf8Characters("r\u00E9sum\u00E9.doc"), 10u);
  EXPECT_EQ(Utf8Characters("\xF0\x9F\x98\x80"), 1u);
  EXPECT_EQ(Utf8Characters("caf\xE9"), kNotUtf8);   // Latin-1
  EXPECT_EQ(Utf8Characters("\xC3"), kNotUtf8);      // cut short
  EXPECT_EQ(Utf8Characters("\xC0\xAF"), kNotUtf8);  // overlong
}

}  // namespace
}  // namespace velto
