#pragma once
// Which names one item of the listing lists: the listing's rules, apart from how the table
// stores the items and looks names up among them.
//
//   - The DOS rule, for every item: the key (the item's first 12 characters) lists the name
//     whose 12-column field (the name blank-padded to 12) it is. So "FOO.ZIP     1024" and a
//     description text "Photo,HIDDEN.EXE     by me" list FOO.ZIP and HIDDEN.EXE.
//   - For an item that begins a line only: every beginning of it (after its leading blanks
//     and tabs) that a blank, a tab or the item's end follows is a name it lists, of any
//     length up to 255 characters. So "foo.zip<TAB>1024", "FOO.ZIP 1234 desc" and a name
//     alone on its line list their file; a text after a comma lists no such name.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/name_case.h"
#include "reconcile/listing_reader.h"

namespace velto {

// How the letters of a listed name must match the name looked up.
enum class LetterCase : std::uint8_t {
  Ignored,  // letters match in either case, by the system's rule (CaseRule)
  Exact,    // byte for byte: for an entry that has a look-alike
};

// Whether two texts are equal under the letter rule, ignoring case by `rule`.
bool SameLetters(std::string_view a, std::string_view b, LetterCase letter_case,
                 const CaseRule& rule);

// The name a file is looked up by, and how its letters must match.
struct NameLookup {
  std::string_view name;
  LetterCase letter_case = LetterCase::Ignored;
};
// The look-alike rule: a look-alike (`spelled` not empty) is listed only by its own spelling,
// exactly; any other file by its name as `given`, ignoring case.
NameLookup LookupOf(std::string_view given, std::string_view spelled);

// The names one item lists, as views into the item.
struct ListedNames {
  // The key when it has 12 characters: it lists the name whose 12-column field it is. Empty
  // for a shorter key, which no field equals.
  std::string_view field;
  // For an item that begins a line, its head: every beginning of it that a blank, a tab or
  // its end follows is a listed name. Empty for an item inside a line.
  std::string_view beginnings_of;

  // Calls `visit(name)` for every name listed: the field's name (the key without its padding
  // blanks), then each beginning, shortest first.
  template <class Visit>
  void ForEach(Visit visit) const;
};

// The names the item lists, by its key, its head and its place in the line.
ListedNames NamesListedBy(const ListingItem& item);

// Whether `length` characters of `text` end a listed beginning: a blank, a tab or the text's
// end follows them, and no more than 255 characters they are.
bool EndsBeginning(std::string_view text, std::size_t length);

// Whether `name` is a listed beginning of `text`: `text` begins with it and EndsBeginning.
bool BeginningLists(std::string_view text, std::string_view name, LetterCase letter_case,
                    const CaseRule& rule);

// A text's first word: up to its first blank or tab, or all of it. Every listed beginning of
// a text begins with the text's first word and has it as its own first word, so a table can
// keep its heads by their first word.
std::size_t FirstWordLength(std::string_view text);

template <class Visit>
void ListedNames::ForEach(Visit visit) const {
  if (!field.empty()) {
    const std::size_t kept = field.find_last_not_of(' ');
    if (kept != std::string_view::npos) visit(field.substr(0, kept + 1));
  }
  for (std::size_t length = 1; length <= beginnings_of.size(); ++length) {
    if (EndsBeginning(beginnings_of, length)) visit(beginnings_of.substr(0, length));
  }
}

}  // namespace velto
