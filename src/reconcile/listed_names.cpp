#include "reconcile/listed_names.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/dos_names.h"

namespace velto {
namespace {

constexpr char kBlank = ' ';
constexpr char kTab = '\t';

}  // namespace

bool SameLetters(std::string_view a, std::string_view b, LetterCase letter_case,
                 const CaseRule& rule) {
  return letter_case == LetterCase::Exact ? a == b : EqualIgnoringCase(a, b, rule);
}

NameLookup LookupOf(std::string_view given, std::string_view spelled) {
  if (!spelled.empty()) return {spelled, LetterCase::Exact};
  return {given, LetterCase::Ignored};
}

ListedNames NamesListedBy(const ListingItem& item) {
  ListedNames names;
  const auto in_word = [](char c) { return c != kBlank && c != kTab; };
  if (item.key.size() == ListingReader::kKeyLength &&
      !(in_word(item.key.back()) && item.after_key != '\0' && in_word(item.after_key))) {
    names.field = item.key;
  }
  if (item.place == ItemPlace::BeginsLine) names.beginnings_of = item.head;
  return names;
}

std::string_view ListedNames::FieldName() const {
  const std::size_t kept = field.find_last_not_of(kBlank);
  return kept == std::string_view::npos ? std::string_view() : field.substr(0, kept + 1);
}

bool IsJoinedWords(std::string_view name) {
  if (name.empty() || name.size() > ListingReader::kLongestName) return false;
  if (name.front() == kBlank || name.back() == kBlank) return false;
  return name.find(kTab) == std::string_view::npos && name.find("  ") == std::string_view::npos;
}

bool BeginningLists(std::string_view text, std::string_view name, LetterCase letter_case,
                    const CaseRule& rule) {
  const std::size_t length = name.size();
  if (length > ListingReader::kLongestName || length > text.size()) return false;
  if (length != text.size() && text[length] != kBlank && text[length] != kTab) return false;
  return SameLetters(text.substr(0, length), name, letter_case, rule);
}

std::size_t FirstWordLength(std::string_view text) {
  std::size_t length = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time, a blank or a tab found by the zero-byte test (exact up to the
    // first one found); the last eight bytes of a text of eight or more as one word,
    // overlapping the one before, whose bytes held neither.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto blank_or_tab_at = [&text](std::size_t at) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, sizeof word);
      const std::uint64_t blanks = word ^ (kOnes * kBlank);
      const std::uint64_t tabs = word ^ (kOnes * kTab);
      return ((blanks - kOnes) & ~blanks & kHighs) | ((tabs - kOnes) & ~tabs & kHighs);
    };
    for (; length + 8 <= text.size(); length += 8) {
      const std::uint64_t found = blank_or_tab_at(length);
      if (found != 0) return length + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
    if (length == text.size()) return length;
    if (text.size() >= 8) {
      const std::size_t last = text.size() - 8;
      const std::uint64_t found = blank_or_tab_at(last);
      return found != 0 ? last + static_cast<std::size_t>(std::countr_zero(found)) / 8
                        : text.size();
    }
  }
  while (length < text.size() && text[length] != kBlank && text[length] != kTab) ++length;
  return length;
}

}  // namespace velto
