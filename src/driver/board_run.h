#pragma once
// The whole board in one run: every area of the board file checked, on up to N threads each in
// a place of its own, the report getting each area's blocks whole in the board file's order,
// then the board block. A failed area costs that area alone.

#include <cstdint>
#include <string>

#include "driver/console_screen.h"
#include "driver/run_check.h"
#include "driver/run_options.h"
#include "platform/platform.h"
#include "reconcile/report_file.h"

namespace velto {

class BoardRun {
 public:
  BoardRun(Platform& platform, RunCheck& check, ConsoleScreen& screen, ReportFile& report,
           const RunOptions& options)
      : platform_(platform), check_(check), screen_(screen), report_(report), options_(options) {}

  // Reads the board file (`board`, as typed), opens the report (`report`, as typed, in the
  // starting directory), checks the areas and writes their blocks and the board block; the
  // exit status: 0 when every area was checked, else the first failed area's error number.
  // What ends the whole run (the board file refused, the report failing, a break, a signal)
  // is raised as the run's stop.
  int Check(const std::string& board, const std::string& report);

 private:
  Platform& platform_;
  RunCheck& check_;
  ConsoleScreen& screen_;
  ReportFile& report_;
  const RunOptions& options_;
};

}  // namespace velto
