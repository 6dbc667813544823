#pragma once
// For tests: a table rule of capitals beyond ASCII, as Windows has one, for the letters of
// Latin-1 and of Cyrillic, so that code above the platform can be tried with a rule other
// than ASCII's on any system.

#include <array>

#include "platform/name_case.h"

namespace velto {

// Capitals for a-z, the small letters of Latin-1 (à to þ but ÷, and ÿ), of Cyrillic (а to я,
// ѐ to џ), and ⱥ, whose capital Ⱥ is a byte shorter in UTF-8; every other code unit as it is.
inline CaseRule SampleTableRule() {
  static const std::array<char16_t, CaseRule::kCodeUnits> capitals = [] {
    std::array<char16_t, CaseRule::kCodeUnits> table{};
    for (std::size_t unit = 0; unit < table.size(); ++unit) {
      table[unit] = static_cast<char16_t>(unit);
    }
    const auto capital = [&table](char16_t from, char16_t to, char16_t minus) {
      for (char16_t unit = from; unit <= to; ++unit) table[unit] = unit - minus;
    };
    capital(u'a', u'z', 0x20);
    capital(u'\u00E0', u'\u00FE', 0x20);
    table[0xF7] = 0xF7;
    table[0xFF] = 0x178;
    capital(u'\u0430', u'\u044F', 0x20);
    capital(u'\u0450', u'\u045F', 0x50);
    table[0x2C65] = 0x23A;
    return table;
  }();
  return CaseRule(capitals.data());
}

}  // namespace velto
