#pragma once
// The listing lines that --lines prepares for the sysop: one line in the listing's own layout
// for a file the listing does not name, its description from the file's archive below it as
// continuation lines. Pure rules: the run feeds them, the listing is never written here.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dosservice/directory_search.h"
#include "reconcile/description_lines.h"

namespace velto {

// A file the lines are for: its name as spelled on disk, its size and its DOS date.
struct LinesEntry {
  std::string_view name;
  std::uint64_t size = 0;
  EntryDate date;
};

// Why no listing line can hold `name` so that the listing reader gives it back as the name,
// or so that showing the line cannot move a terminal (a C0 or C1 control): empty when one can.
std::string_view UnholdableName(std::string_view name);

// Whether the name ends as an archive's does (.ZIP, .7Z, .RAR, .LZH, .LHA, .ARJ, .CAB, .TAR,
// .TGZ, .GZ and the like, ignoring case): such a file that no archive reader recognises is
// told about, any other is simply a file without description.
bool NamedAsArchive(std::string_view name);

// The lines for the entry, each ending in `line_end`: the name padded to 12 columns (a longer
// one whole), a blank, the size right-aligned in 9 columns (wider when it needs), two blanks,
// the date as MM-DD-YY, then two blanks and the description's first line when there is one;
// each further description line as a continuation line, "| " after 32 blanks.
std::string ListingLines(const LinesEntry& entry, const std::vector<std::string>& description,
                         std::string_view line_end);

// The names whose lines `text` (a lines file's bytes) holds already: of every line that
// begins with neither a blank, a tab nor "|" (no continuation line), its bytes up to the first
// blank, tab or line end, as ListingLines writes a name. A run offers no second line for them.
// A last line without a line end (torn by a write cut short) counts for none.
std::unordered_set<std::string> NamesWithLines(std::string_view text);

// The line end the listing's lines use, from its first bytes: CR LF when its first line ends
// so, else LF.
std::string_view ListingLineEnd(std::string_view first_bytes);

}  // namespace velto
