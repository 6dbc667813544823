#pragma once
// How a name on this system looks to a DOS program, DOS's wildcard match and its attribute
// filter: one set of rules for every system and the in-memory twin, so that all walk alike.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_words.h"
#include "platform/name_case.h"

namespace velto {

// ASCII a-z as A-Z, every other byte as it is: DOS's capitals, for names, paths and the
// command line alike.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
// ASCII A-Z as a-z, every other byte as it is: the other spelling a lookup ignoring case tries.
constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with its ASCII letters in capitals (AsciiUpper), every other byte as it is.
std::string InCapitals(std::string_view text);

// Each of the eight bytes of a word as AsciiUpper gives it, all at once.
constexpr std::uint64_t AsciiUpperBytes(std::uint64_t bytes) {
  const std::uint64_t low7 = bytes & (0x7F * kEachByte);
  const std::uint64_t from_a = low7 + (0x80 - 'a') * kEachByte;        // high bit: at least 'a'
  const std::uint64_t beyond_z = low7 + (0x80 - 'z' - 1) * kEachByte;  // high bit: above 'z'
  const std::uint64_t small = from_a & ~beyond_z & ~bytes & kHighBits;
  return bytes - (small >> 2);  // 'a' - 'A' is 0x20, the high bit shifted by two
}

// Whether the two names are equal once both are in ASCII capitals.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// The length of the valid UTF-8 sequence of two to four bytes at the start of `text`, or 0
// (an ASCII byte, an empty text, no valid sequence): no overlong form, no surrogate, nothing
// above U+10FFFF. Names and descriptions judge their bytes by it.
std::size_t Utf8SequenceLength(std::string_view text);

// Whether the whole text is valid UTF-8 by that rule, ASCII bytes included.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 bytes of the code point `c` (below U+110000, no surrogate) to `out`.
void AppendUtf8(std::string& out, char32_t c);

// The characters (code points) of a text that is valid UTF-8; kNotUtf8 for any other text.
inline constexpr std::size_t kNotUtf8 = static_cast<std::size_t>(-1);
std::size_t Utf8Characters(std::string_view text);

// The DOS device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9) the last component of `path` names,
// in capitals ("PRN" for C:\BBS\prn.txt): a device name stands in any directory and with any
// extension, as DOS and Windows take it; empty when it names none.
std::string DosDeviceName(std::string_view path);

// The name a DOS program is given: ASCII a-z in capitals; every control character as "?", one
// per character: the bytes below 32 and 127, the C1 controls U+0080 to U+009F written in
// UTF-8 (two bytes, one "?"), and the bytes 128 to 159 that are no part of valid UTF-8. Other
// bytes are kept; nothing is cut.
std::string NameAsGiven(std::string_view name);

// Whether NameAsGiven leaves `name` as it stands, tested eight bytes at a time: true for plain
// ASCII without small letters or control characters (most names on a board), false for every
// other name, even one that a byte above 127 leaves unchanged. The walk makes the name as
// given only for the names this does not pass.
bool IsGivenAsItStands(std::string_view name);

// The same with the letters as spelled: how a look-alike's name is shown, so that it can be
// told from the name it looks like.
std::string NameAsSpelled(std::string_view name);

// The walk's order of two entries, each by its name as given and its name on the system: by
// the bytes of the names as given, then, where those are the same, by the names. The walk of
// every system sorts by it (DirectoryListing::OrderForWalk).
inline bool WalksBefore(std::string_view given_a, std::string_view name_a, std::string_view given_b,
                        std::string_view name_b) {
  const int by_given = given_a.compare(given_b);
  return by_given != 0 ? by_given < 0 : name_a < name_b;
}

// Marks the look-alikes among a directory's entries: the entries whose names equal another
// entry's ignoring case by the system's rule (EqualIgnoringCase), which DOS could never hold
// side by side. The entries stand in walk order, sorted by the name as given first, so that
// under the ASCII rule look-alikes, whose names as given are the same, stand in one run.
// `name_at(i)` and `given_at(i)` give entry i's names; `mark(i)` is called for every
// look-alike. The walk of every system asks this (DirectoryListing::OrderForWalk).
template <class NameAt, class GivenAt, class Mark>
void MarkLookAlikes(std::size_t count, NameAt name_at, GivenAt given_at, Mark mark,
                    const CaseRule& rule) {
  if (!rule.AsciiOnly()) {
    // By a table of capitals, equal names need not be given alike (ПРИВЕТ.ZIP, привет.ZIP):
    // they meet by their keys.
    std::vector<std::pair<std::string, std::size_t>> keyed;
    keyed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) keyed.emplace_back(CaseKey(name_at(i), rule), i);
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      const bool before = i > 0 && keyed[i - 1].first == keyed[i].first;
      const bool after = i + 1 < keyed.size() && keyed[i].first == keyed[i + 1].first;
      if (before || after) mark(keyed[i].second);
    }
    return;
  }
  std::vector<std::size_t> run;
  for (std::size_t begin = 0; begin < count;) {
    std::size_t end = begin + 1;
    while (end < count && std::string_view(given_at(end)) == std::string_view(given_at(begin))) {
      ++end;
    }
    if (end - begin > 1) {
      // Names as given may be equal and yet differ in their control bytes: sorted in
      // capitals, each name stands beside those equal to it ignoring case.
      run.clear();
      for (std::size_t i = begin; i < end; ++i) run.push_back(i);
      const auto upper_less = [&](std::size_t a, std::size_t b) {
        const std::string_view x = name_at(a), y = name_at(b);
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(),
            [](char p, char q) { return AsciiUpper(p) < AsciiUpper(q); });
      };
      std::sort(run.begin(), run.end(), upper_less);
      for (std::size_t i = 0; i < run.size(); ++i) {
        const bool before = i > 0 && EqualIgnoringCase(name_at(run[i - 1]), name_at(run[i]), rule);
        const bool after =
            i + 1 < run.size() && EqualIgnoringCase(name_at(run[i]), name_at(run[i + 1]), rule);
        if (before || after) mark(run[i]);
      }
    }
    begin = end;
  }
}

// A name beginning with "." is hidden, as dot-files are on Unix.
inline bool IsHiddenName(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

// Whether a directory entry with these attribute bits is an ordinary file, one that the DOS
// search for "*.*" with attribute 0 finds: none of its hidden, system and directory bits set
// (read-only and archive never keep an entry out).
bool IsOrdinaryEntry(std::uint8_t attributes);

}  // namespace velto
