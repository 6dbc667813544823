#pragma once
// The run's --missing step: every file of the walk noted with its size, then the listing read
// once more, line by line, for the names no file answers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/statement.h"
#include "platform/file_system.h"
#include "reconcile/missing_files.h"
#include "reconcile/path_rule.h"

namespace velto {

class MissingStep {
 public:
  MissingStep(FileSystem& file_system, StatementCheck& check)
      : file_system_(file_system), check_(check) {}

  // A file of the walk, listed or not: its name as given (in capitals), a look-alike's
  // spelling (else empty), its size, and whether it is a stranger's link; kept by the name's
  // key (CaseKey by the system's rule).
  void Note(std::string_view name, std::string_view spelled, std::uint64_t size, WalkedAs as) {
    walked_[CaseKey(name, rule_)].push_back({std::string(spelled), size, as});
  }
  // The second section's lines for the report. A listing that can no longer be opened or read
  // stops the run as the first load's refusals do (RunErrorFor), with the refusal's line.
  std::vector<std::string> Section(const RunPath& listing);

 private:
  FileSystem& file_system_;
  StatementCheck& check_;
  CaseRule rule_ = file_system_.NameCase();
  WalkedFiles walked_;
};

}  // namespace velto
