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

// Whether the number at the end of an item's text may go on past it: the item was cut where the
// reader stopped keeping it, or a comma ended it ("1,234").
enum class TextEnd : std::uint8_t { EndsNumber, MayGoOn };

// The size column of a listed name: `rest` (what follows the name in its item) is a whole
// number after blanks or tabs, ended by a blank, a tab or the end of the text when that end
// is EndsNumber. None for anything else ("12a", "1,234").
std::optional<std::uint64_t> SizeColumn(std::string_view rest, TextEnd end);

// The second section's body, read item by item to the listing's end: a listed name belongs to
// each item that begins a line whose first byte is neither a blank, a tab nor "|": the first
// word of the item (a quoted item's text whole), as the listing spells it. For each listed
// name that no walked file answers: the name as shown (control characters as "?") in its
// 12-column field, two blanks, "line N"; for one whose file has another size than its size
// column, "  size LISTED -> ACTUAL" after that; for one that is now a stranger's link, whatever
// its size, "  replaced by a link". "Nothing Missing" when there is none of these.
// Only the lines of the section are kept. Names are compared ignoring case by `rule`.
std::vector<std::string> MissingSection(ListingReader& reader, const WalkedFiles& walked,
                                        const CaseRule& rule = {});

// The section as the report holds it after the first one's closing rule: its title, a rule,
// the body, a rule.
std::vector<std::string> MissingSectionLines(std::vector<std::string> body);

}  // namespace velto
