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
  if (item.key.size() == ListingReader::kKeyLength) names.field = item.key;
  if (item.place == ItemPlace::BeginsLine) names.beginnings_of = item.head;
  return names;
}

bool EndsBeginning(std::string_view text, std::size_t length) {
  if (length == 0 || length > ListingReader::kLongestName || length > text.size()) return false;
  return length == text.size() || text[length] == kBlank || text[length] == kTab;
}

bool BeginningLists(std::string_view text, std::string_view name, LetterCase letter_case,
                    const CaseRule& rule) {
  return EndsBeginning(text, name.size()) &&
         SameLetters(text.substr(0, name.size()), name, letter_case, rule);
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
