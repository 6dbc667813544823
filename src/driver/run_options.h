#pragma once
// What the options in front of the three arguments ask of a run besides the report.

#include <optional>
#include <string>

namespace velto {

struct RunOptions {
  // --missing: a second section names the listed files that are gone or changed.
  bool missing = false;
  // --lines FILE: a listing line for every unlisted file, appended to FILE ("-": standard
  // output). A path of this system, not a DOS path.
  std::optional<std::string> lines;
};

}  // namespace velto
