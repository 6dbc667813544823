#pragma once
// The run's --lines step: the unlisted files noted during the walk, then after the report a
// listing line for each, with its archive's description, appended to the lines file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/directory_search.h"
#include "dosservice/statement.h"
#include "platform/platform.h"

namespace velto {

class ListingLinesStep {
 public:
  // Made before the run changes the current directory: a relative path is taken where the
  // program was started.
  ListingLinesStep(Platform& platform, StatementCheck& check, std::string_view path)
      : platform_(platform), check_(check), path_(platform.lines_file.Anchor(path)) {}

  // Before the report is opened, in the checked directory: refuses the lines file with 75
  // when it is the listing, the report, or a file of the checked directory (the next walk
  // would meet it); notes the line end of the listing's first line.
  void Check(const std::string& listing_typed, const std::string& report_typed);
  // A file the report names: its name as spelled on disk, size and date.
  void Note(std::string_view disk_name, std::uint64_t size, EntryDate date);
  // The lines of every noted file, in the walk's order. A name no listing line can hold, or
  // an archive that cannot be read, gets one line on standard error; a lines file that
  // cannot be opened or written stops the run with 75.
  void Write();

 private:
  struct Noted {
    std::string name;
    std::uint64_t size = 0;
    EntryDate date;
  };

  // The description lines of the file, and the line on standard error when its archive
  // could not be read.
  std::vector<std::string> Description(const std::string& name);
  // A file that gets no description, and why: named on standard error for the first
  // kUndescribedNamed of the run, counted for the rest.
  void Undescribed(const std::string& name, std::string_view why);
  [[noreturn]] void Refuse(std::string why);
  void Complain(std::string_view line);

  Platform& platform_;
  StatementCheck& check_;
  std::string path_;
  std::string line_end_ = "\n";
  std::vector<Noted> noted_;
  // The files without description named on standard error; the rest are only counted.
  static constexpr std::size_t kUndescribedNamed = 10;
  std::size_t undescribed_ = 0;
  bool archives_tried_ = false;
  bool archives_ready_ = false;
};

}  // namespace velto
