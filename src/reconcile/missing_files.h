#pragma once
// The other direction of the reconciliation: the names the listing lists, line by line, and
// which of them no file of the checked directory answers (gone), or answers with another size
// than the line's size column (changed). Which file a line lists is the listing's own rule
// (reconcile/listed_names.h), applied to the line's first item.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "reconcile/listing_reader.h"

namespace velto {

// A line of the listing that begins a file's entry: its first byte is neither a blank, a tab,
// "|" nor a line end.
struct ListedLine {
  std::string name;                   // the first word of the first item, as the listing spells it
  std::size_t line = 0;               // counted from 1, by the listing reader's line ends
  std::optional<std::uint64_t> size;  // the whole number after the name, when there is one
  ListingItem item;                   // the line's first item, as the listing reader takes it
};

// Every line of the listing that begins an entry, in order. Lines end as the reader ends them
// (CR LF, CR, LF); a Ctrl-Z ends the listing; a UTF-8 byte order mark at a line's start is no
// byte of it.
std::vector<ListedLine> ListedLines(std::string_view listing);

// A file of the checked directory: its size, and for a look-alike its name as spelled (a
// look-alike is listed only by its own spelling).
struct WalkedFile {
  std::string spelled;
  std::uint64_t size = 0;
};
// The files of the checked directory by their names as given (in capitals).
using WalkedFiles = std::unordered_map<std::string, std::vector<WalkedFile>>;

// The second section's body: for each listed line that no walked file answers, the name
// padded to 12 columns (a longer one whole), two blanks, "line N"; for one whose file has
// another size than its size column, "  size LISTED -> ACTUAL" after that. "Nothing Missing"
// when there is neither.
std::vector<std::string> MissingSection(const std::vector<ListedLine>& listed,
                                        const WalkedFiles& walked);

// The section as the report holds it after the first one's closing rule: its title, a rule,
// the body, a rule.
std::vector<std::string> MissingSectionLines(const std::vector<std::string>& body);

}  // namespace velto
