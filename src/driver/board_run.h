#pragma once
// The whole board in one run: every area of the board file checked, on up to N threads each in
// a place of its own, the report getting each area's blocks whole in the board file's order,
// then the board block. A failed area costs that area alone.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/area_check.h"
#include "driver/board_sections.h"
#include "driver/console_screen.h"
#include "driver/run_check.h"
#include "driver/run_options.h"
#include "platform/platform.h"
#include "reconcile/report_file.h"

namespace velto {

class OrderedWriter;

// A checked directory as it is now, and its area (its place in the board file, from 0).
struct CheckedDirectory {
  FileIdentity identity;
  const BoardArea* area = nullptr;
  std::size_t index = 0;
};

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
  // The job of area `at` on a place's seams.
  using MakeJob =
      std::function<AreaJob(std::size_t at, Platform place, AreaCheckpoint& check, WaitCheck*)>;
  // Every area checked, one after another or on the places' threads, and handed to `writer`
  // in order; an area `alone` marks is begun only when it is next to be written.
  void CheckAreas(const std::vector<BoardArea>& areas, const MakeJob& job, OrderedWriter& writer,
                  std::vector<bool> alone);
  // The board block: the areas checked and failed that `writer` noted, the board file's path
  // as shown, the copies and future sections; then the report's close.
  void WriteBoardBlock(OrderedWriter& writer, BoardSections& sections, std::string board_path,
                       std::size_t areas, const std::optional<FileIdentity>& report_file);
  // With --lines DIR: the directory made whole in the starting directory, refused when it is
  // missing, one of the `checked` directories or a folder inside one; nullopt without --lines.
  std::optional<std::string> LinesDirectory(const std::vector<CheckedDirectory>& checked);

  Platform& platform_;
  RunCheck& check_;
  ConsoleScreen& screen_;
  ReportFile& report_;
  const RunOptions& options_;
  std::atomic<std::uint64_t> entries_{0};  // the files walked so far, in every area
};

}  // namespace velto
