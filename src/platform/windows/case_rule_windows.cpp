#include "platform/windows/case_rule_windows.h"

#include "platform/windows/win32_windows.h"

// ntdll's capital of a code unit, by the table the system compares names with.
extern "C" __declspec(dllimport) WCHAR NTAPI RtlUpcaseUnicodeChar(WCHAR source);

namespace velto::windows {
namespace {

// The capital of every code unit, asked of the system once.
const char16_t* SystemCapitals() {
  static char16_t capitals[CaseRule::kCodeUnits];
  static const bool read = [] {
    for (std::size_t unit = 0; unit < CaseRule::kCodeUnits; ++unit) {
      capitals[unit] = static_cast<char16_t>(RtlUpcaseUnicodeChar(static_cast<WCHAR>(unit)));
    }
    return true;
  }();
  static_cast<void>(read);
  return capitals;
}

}  // namespace

CaseRule SystemCaseRule() {
  return CaseRule(SystemCapitals());
}

}  // namespace velto::windows
