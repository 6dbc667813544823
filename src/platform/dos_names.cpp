#include "platform/dos_names.h"

#include "platform/file_system.h"

namespace velto {
namespace {

char GivenChar(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127 ? '?' : AsciiUpper(c);
}

// "*" any run, "?" any one character; the last "*" seen is where a mismatch backs up to.
bool Glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

void NameAsGiven(std::string_view name, std::string& given) {
  given.resize(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    given[i] = GivenChar(name[i]);
  }
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || Glob(pattern, name)) return true;
  const bool any_extension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
  return any_extension && name.find('.') == std::string_view::npos &&
         Glob(pattern.substr(0, pattern.size() - 2), name);
}

bool IsHiddenName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

bool MatchesSearchAttribute(std::uint8_t attributes, std::uint16_t search) {
  return (attributes & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~search) == 0;
}

}  // namespace velto
