#pragma once
// How the names of a file system match ignoring case, and the one function that decides it:
// the listing's lookups, the look-alikes of a walk and --missing all ask it, with the rule the
// system gives (FileSystem::NameCase).

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// A system's rule for the letters of its names ignoring case, a value its file system gives
// and the code above the platform takes as it is.
class CaseRule {
 public:
  // The UTF-16 code units, the entries of a table of capitals.
  static constexpr std::size_t kCodeUnits = 0x10000;

  // ASCII a-z as A-Z alone, every other byte as it is: DOS's rule, and the POSIX build's.
  constexpr CaseRule() = default;
  // Every character of the Basic Multilingual Plane as `capitals` (kCodeUnits entries, kept by
  // its owner as long as the rule is used) gives it, code unit by code unit, as Windows
  // compares names ignoring case; characters beyond it and bytes that are no part of valid
  // UTF-8 as they are. The table gives A-Z for a-z and keeps every other ASCII character.
  explicit constexpr CaseRule(const char16_t* capitals) : capitals_(capitals) {}

  // Whether the ASCII letters are the only ones with two cases.
  constexpr bool AsciiOnly() const { return capitals_ == nullptr; }
  // The character's capital by a table (a rule that is not AsciiOnly).
  char32_t Capital(char32_t c) const { return c < kCodeUnits ? capitals_[c] : c; }

 private:
  const char16_t* capitals_ = nullptr;
};

// The name as the rule compares it, its letters in capitals: two names are equal ignoring case
// exactly when their keys are the same bytes, so the key serves a map or a hash.
std::string CaseKey(std::string_view name, const CaseRule& rule);

// Whether the two names are equal ignoring case by the rule (CaseKey), without making the keys
// where both names are ASCII.
bool EqualIgnoringCase(std::string_view a, std::string_view b, const CaseRule& rule);

// Whether the text holds a byte above 127, looked at eight bytes at a time.
bool HasNonAscii(std::string_view text);

}  // namespace velto
