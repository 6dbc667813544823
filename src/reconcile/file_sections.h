#pragma once
// The sections --duplicates and --future add to a block, in a single run and in a board run's
// block alike: their titles, their lines and what they say when they name nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/directory_search.h"
#include "reconcile/copy_search.h"

namespace velto {

// The one form of both sections' lines: in a board run the area's tag first, padded to 16
// columns (a longer one whole, as names are); in a single run (no tag) the body alone.
std::string SectionLine(const std::string* tag, std::string_view body);

// The copies section: its title, a rule, for every group each file's line (its name's and
// size's fields as an entry line has them; on every line but the group's first, two blanks,
// "same as " and the group's first file, its tag and a blank in front in a board run), or
// "Nothing Copied", and a rule.
std::vector<std::string> CopiesSectionLines(const std::vector<CopyCandidate>& files,
                                            const CopyGroups& found);

// Whether a file whose last change was at `modified` (seconds since 1970 UTC) is dated in the
// future of a run that started at `start`: later in whole seconds, so that a file of the run's
// starting second is not.
constexpr bool IsDatedInTheFuture(std::int64_t modified, std::int64_t start) {
  return modified > start;
}

// A file dated later than the run's start, as the report shows it.
struct FutureFile {
  const std::string* tag = nullptr;  // the area's tag in a board run (the board's own)
  std::string shown;                 // the name as the report shows it
  std::uint64_t size = 0;
  EntryDate date;
  EntryTime time;
};

// The future section: its title, a rule, each file's entry line (PutEntryLine), or "Nothing
// Dated In The Future", and a rule.
std::vector<std::string> FutureSectionLines(const std::vector<FutureFile>& files);

}  // namespace velto
