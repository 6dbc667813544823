#pragma once
// Which names one item of the listing lists: the listing's rules, apart from how the table
// stores the items and looks names up among them.
//
//   - The DOS rule, for every item: the key (the item's first 12 characters) lists the name
//     whose 12-column field (the name blank-padded to 12) it is. So "FOO.ZIP     1024" and a
//     description text "Photo,HIDDEN.EXE     by me" list FOO.ZIP and HIDDEN.EXE. A key that
//     cuts a word (its 12th character and the item's 13th both neither blank nor tab, as in
//     "utils2.tar.gz  217") lists nothing: the word is no name of 12.
//   - For an item that begins a line only: its beginnings, the words it begins with joined by
//     single blanks (the first word, the first two words with the blank between them, and so
//     on, up to the first tab, the first run of two or more blanks or the item's end; none
//     longer than 255 characters), are names it lists. So "foo.zip<TAB>1024", "FOO.ZIP 1234
//     desc" and a name alone on its line list their file, "MY GAME.ZIP  5  a game" lists
//     MY GAME.ZIP but not "MY GAME.ZIP  5"; a text after a comma lists no such name.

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
  // The key when it has 12 characters and cuts no word: it lists the name whose 12-column
  // field it is. Empty for a shorter key, which no field equals, and for one that cuts a word.
  std::string_view field;
  // For an item that begins a line, its head: its beginnings are listed names. Empty for an
  // item inside a line.
  std::string_view beginnings_of;

  // The name the field lists: the key without its padding blanks; empty when none.
  std::string_view FieldName() const;
  // Calls `visit(name)` for every beginning, shortest first.
  template <class Visit>
  void ForEachBeginning(Visit visit) const;
};

// The names the item lists, by its key, the character after it, its head and its place in the
// line.
ListedNames NamesListedBy(const ListingItem& item);

// Whether `name` has the form of a beginning: words joined by single blanks, of 1 to 255
// characters, no tab in it, neither beginning nor ending with a blank.
bool IsJoinedWords(std::string_view name);

// Whether `text` begins with `name`, followed by a blank, a tab or the text's end, ignoring case
// by `rule`: for a name of joined words (IsJoinedWords) that a text with the same first word
// begins, whether it is one of the text's beginnings.
bool BeginningLists(std::string_view text, std::string_view name, LetterCase letter_case,
                    const CaseRule& rule);

// A text's first word: up to its first blank or tab, or all of it. Every listed beginning of
// a text begins with the text's first word and has it as its own first word, so a table can
// keep its heads by their first word.
std::size_t FirstWordLength(std::string_view text);

template <class Visit>
void ListedNames::ForEachBeginning(Visit visit) const {
  const std::string_view text = beginnings_of;
  std::size_t end = 0;
  for (;;) {
    end += FirstWordLength(text.substr(end));
    if (end == 0 || end > ListingReader::kLongestName) return;
    visit(text.substr(0, end));
    // On only over a single blank that a word follows.
    if (end + 1 >= text.size() || text[end] != ' ' || text[end + 1] == ' ' ||
        text[end + 1] == '\t') {
      return;
    }
    ++end;
  }
}

}  // namespace velto
