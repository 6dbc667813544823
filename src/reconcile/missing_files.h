#pragma once
// The other direction of the reconciliation: the names the listing lists, line by line, and
// which of them no file of the checked directory answers (gone), or answers with another size
// than the line's size column (changed). The listing's items come from its one reader
// (reconcile/listing_reader.h); which file a line lists is the listing's own rule
// (reconcile/listed_names.h), applied to the line's first item.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/name_case.h"
#include "reconcile/listing_reader.h"

namespace velto {

// What the walk met under a name: a file, or a stranger's link it did not follow.
enum class WalkedAs : std::uint8_t { File, Link };

// A file of the checked directory: its size, for a look-alike its name as spelled (a
// look-alike is listed only by its own spelling), and whether it is a stranger's link.
struct WalkedFile {
  std::string spelled;
  std::uint64_t size = 0;
  WalkedAs as = WalkedAs::File;
};
// The files of the checked directory by the keys of their names as given (CaseKey by the
// system's rule): every file a listed name may answer stands under that name's key.
using WalkedFiles = std::unordered_map<std::string, std::vector<WalkedFile>>;

// Whether the text at the end of an item's kept text may go on past it: the item was cut where
// the reader stopped keeping it, or a comma ended it ("1,234").
enum class TextEnd : std::uint8_t { EndsNumber, MayGoOn };

// The size column of a listed name: `rest` (what follows the name in its item) is, after blanks
// or tabs, a whole number followed by blanks or tabs and a date (MM-DD-YY, MM/DD/YY,
// MM-DD-YYYY or DD-MMM-YY), ended by a blank, a tab or the end of the text when that end is
// EndsNumber. None for anything else ("12a", "1,234", a description that begins with a number:
// "80386 processor manual").
std::optional<std::uint64_t> SizeColumn(std::string_view rest, TextEnd end);

// The second section's body, read item by item to the listing's end. A line stands for a file
// when its first item begins it and its first byte is neither a blank, a tab nor "|", and the
// item's first word holds a letter or a digit (a rule of "=====" stands for none): the longest
// of the item's beginnings that is a walked file, else the file its 12-column key lists (a
// quoted item: its text whole, by the same rules). When none is, its first word (a quoted
// item's text whole), as the listing spells it, is gone: the name as shown (control
// characters as "?") in its 12-column field, two blanks, "line N". When the file has another
// size than the size column after the name that lists it, the line is that name's, with
// "  size LISTED -> ACTUAL" after it; when the file is now a stranger's link, whatever its
// size, "  replaced by a link". "Nothing Missing" when there is none of these. Only the lines
// of the section are kept. Names are compared ignoring case by `rule`.
std::vector<std::string> MissingSection(ListingReader& reader, const WalkedFiles& walked,
                                        const CaseRule& rule = {});

// The section as the report holds it after the first one's closing rule: its title, a rule,
// the body, a rule.
std::vector<std::string> MissingSectionLines(std::vector<std::string> body);

}  // namespace velto
