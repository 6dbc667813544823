#include "reconcile/listed_names.h"

#include <bit>
#include <cstdint>

#include "platform/byte_words.h"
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
  if constexpr (std::endian::native == std::endian::little) {
    // A word at a time, a blank or a tab found by the zero-byte test (exact up to the first
    // one found, whose place the word's low bits give).
    if (text.size() >= 8) {
      std::uint64_t found = 0;
      const std::size_t at = FirstWordNotKept(text.size(), [&text, &found](std::size_t at) {
        const std::uint64_t word = WordAt(text.data() + at);
        found = BytesEqualTo(word, kBlank) | BytesEqualTo(word, kTab);
        return found == 0;
      });
      return found == 0 ? at : at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
    }
  }
  std::size_t length = 0;
  while (length < text.size() && text[length] != kBlank && text[length] != kTab) ++length;
  return length;
}

}  // namespace velto
