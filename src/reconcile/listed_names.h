#pragma once
// The other direction of the reconciliation: the names the listing lists, line by line, and
// which of them no file of the checked directory answers (gone), or answers with another size
// than the line's size column (changed).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velto {

// A line of the listing that begins a file's entry: its first byte is neither a blank, a tab,
// "|" nor a line end.
struct ListedLine {
  std::string name;                   // the first word of the first item, as the listing spells it
  std::size_t line = 0;               // counted from 1, by the listing reader's line ends
  std::optional<std::uint64_t> size;  // the whole number after the name, when there is one
  // The names in capitals that the line's first item lists by the listing rules: a file of
  // one of these names is listed by the line.
  std::vector<std::string> lists;
};

// The first item of a line as the listing reader takes it: up to a comma or the line's end,
// or the text of a quoted item. The names in capitals it lists: its 12 columns as a name when
// it fills them, and every beginning longer than 12 characters followed by a blank, a tab or
// the item's end.
std::vector<std::string> NamesListedBy(std::string_view first_item);

// Every line of the listing that begins an entry, in order. Lines end as the reader ends them
// (CR LF, CR, LF); a Ctrl-Z ends the listing; a UTF-8 byte order mark at its start is no byte.
std::vector<ListedLine> ListedLines(std::string_view listing);

// The files of the checked directory, by name in capitals: their sizes.
using WalkedFiles = std::unordered_map<std::string, std::uint64_t>;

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
