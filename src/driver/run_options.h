#pragma once
// What the options in front of the three arguments ask of a run besides the report.

#include <optional>
#include <string>

namespace velto {

// The most areas a board run checks at once, --jobs N's greatest N.
inline constexpr unsigned kMaxJobs = 16;

struct RunOptions {
  // --missing: a second section names the listed files that are gone or changed.
  bool missing = false;
  // --duplicates: a section names the files that hold the same bytes as another file.
  bool duplicates = false;
  // --future: a section names the files dated later than the run's start.
  bool future = false;
  // --lines FILE: a listing line for every unlisted file, appended to FILE ("-": standard
  // output). A path of this system, not a DOS path.
  std::optional<std::string> lines;
  // --areas BOARD: every area the board file names is checked, and the one argument left is
  // the report. In a board run --lines names a directory that takes one lines file per area.
  std::optional<std::string> areas;
  // --jobs N: at most N areas checked at once; 0 is the number of processors (at most 16).
  unsigned jobs = 0;
};

}  // namespace velto
