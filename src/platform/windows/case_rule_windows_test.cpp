#include "platform/windows/case_rule_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

// CompareStringOrdinal ignoring case of two texts: below 0, 0 or above 0.
int SystemCompare(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) -
         CSTR_EQUAL;
}

// The rule is the system's own: sorted by their capitals, every two code units side by side
// compare as CompareStringOrdinal ignoring case compares them, equal where the capitals are,
// less where they are not; so the two orders, and the two equalities, are one.
TEST(SystemCaseRuleTest, IsCompareStringOrdinalIgnoringCaseForEveryCodeUnit) {
  const CaseRule rule = windows::SystemCaseRule();
  ASSERT_FALSE(rule.AsciiOnly());
  std::vector<char16_t> units(CaseRule::kCodeUnits);
  for (std::size_t unit = 0; unit < units.size(); ++unit) units[unit] = static_cast<char16_t>(unit);
  std::stable_sort(units.begin(), units.end(),
                   [&rule](char16_t a, char16_t b) { return rule.Capital(a) < rule.Capital(b); });
  int disagree = 0;
  for (std::size_t i = 1; i < units.size(); ++i) {
    const std::wstring a(1, static_cast<wchar_t>(units[i - 1]));
    const std::wstring b(1, static_cast<wchar_t>(units[i]));
    const bool same = rule.Capital(units[i - 1]) == rule.Capital(units[i]);
    const int system = SystemCompare(a, b);
    if (same ? system != 0 : system >= 0) {
      if (++disagree <= 5) {
        ADD_FAILURE() << std::hex << "U+" << int{units[i - 1]} << " and U+" << int{units[i]};
      }
    }
  }
  EXPECT_EQ(disagree, 0);
  // ASCII as DOS has it: a-z as A-Z, every other character as it is.
  for (char16_t unit = 0; unit < 0x80; ++unit) {
    const char16_t capital = unit >= u'a' && unit <= u'z' ? unit - 0x20 : unit;
    EXPECT_EQ(rule.Capital(unit), capital) << int{unit};
  }
}

TEST(SystemCaseRuleTest, NamesOfEveryScriptAsTheSystemComparesThem) {
  const CaseRule rule = windows::SystemCaseRule();
  const struct {
    const char* a;
    const char* b;
  } cases[] = {
      {"\u041F\u0420\u0418\u0412\u0415\u0422.ZIP", "\u043F\u0440\u0438\u0432\u0435\u0442.zip"},
      {"\u00C9T\u00C9.TXT", "\u00E9t\u00E9.txt"},
      {"\u0391\u0392\u0393", "\u03B1\u03B2\u03B3"},  // Greek
      {"README.TXT", "Readme.txt"},
      {"\u00C9", "E"},
      {"stra\u00DFe", "STRASSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b, rule),
              SystemCompare(windows::Widen(c.a), windows::Widen(c.b)) == 0);
  }
}

}  // namespace
}  // namespace velto
