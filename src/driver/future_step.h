#pragma once
// The run's --future step: the files of the walk dated later than the run's start, kept as the
// report shows them, and their section's lines.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reconcile/file_sections.h"
#include "reconcile/report_fields.h"

namespace velto {

class FutureStep {
 public:
  // `start`: the run's start on the system clock (Clock::SecondsNow); `tag`: in a board run,
  // the area's, which outlives the step.
  explicit FutureStep(std::int64_t start, const std::string* tag = nullptr)
      : start_(start), tag_(tag) {}

  // A file of the walk, listed or not, whose last change was at `modified` (seconds since
  // 1970), with its entry line's fields.
  void Note(std::int64_t modified, const ReportEntry& entry) {
    if (!IsDatedInTheFuture(modified, start_)) return;
    files_.push_back({tag_, std::string(entry.name), entry.size, entry.date, entry.time});
  }
  std::vector<std::string> Section() const { return FutureSectionLines(files_); }
  // The files noted, in walk order, given up (a board area's, for the board block).
  std::vector<FutureFile> TakeFiles() { return std::move(files_); }

 private:
  std::int64_t start_;
  const std::string* tag_;
  std::vector<FutureFile> files_;
};

}  // namespace velto
