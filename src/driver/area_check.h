#pragma once
// One area of a board run checked into memory: for each of its directories the block a single
// run appends, byte for byte, with --missing the area's section in its last directory's block;
// its lines for standard error kept, tagged, for its turn. A failure ends the area alone.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "dosservice/statement.h"
#include "driver/board_sections.h"
#include "driver/listing_lines_step.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/place_maker.h"
#include "platform/platform.h"
#include "reconcile/board_file.h"
#include "reconcile/name_table.h"
#include "reconcile/path_rule.h"

namespace velto {

// The statement check of an area: notes the statement at hand (a failure names its label and
// address) and hands the check on to the run's (the console's on the run's own thread, the
// board's stop and pause on an area's thread).
class AreaCheckpoint : public StatementCheck {
 public:
  explicit AreaCheckpoint(StatementCheck& run_check) : run_check_(run_check) {}
  void Before(Statement statement) override {
    current_ = statement;
    run_check_.Before(statement);
  }
  // Notes the statement without a check: where a stop met by another area's thread stood.
  void Note(Statement statement) { current_ = statement; }
  Statement Current() const { return current_; }

 private:
  StatementCheck& run_check_;
  Statement current_ = Statement::ChangeToScanPath;
};

// A listing several areas name, read once: the first area to need it loads its table, in a
// place of its own when the run has places (so that the table's later read-backs of rests
// never use an area's place), and every area after it looks names up in the same table, read
// only, from its own thread; or meets the same stop.
class SharedListing {
 public:
  // `areas`: how many areas name it; `places`: the run's, or null.
  SharedListing(std::size_t areas, PlaceMaker* places) : left_(areas), places_(places) {}
  // The table, loaded on the first call by `file_system` (or the listing's own place) under
  // `check`. Raises the load's stop, to every caller alike.
  const NameTable& Load(FileSystem& file_system, AreaCheckpoint& check, WaitCheck* wait,
                        const RunPath& listing);
  // An area that named it is done; the table is given up after the last.
  void Release();

 private:
  std::mutex mutex_;
  bool loaded_ = false;
  std::optional<RunStop> stop_;  // the load's failure
  Statement stop_at_ = Statement::OpenListing;
  std::unique_ptr<PlacedSeams> place_;
  std::unique_ptr<NameTable> table_;
  std::atomic<std::size_t> left_;
  PlaceMaker* places_;
};

// What an area's check left for its turn.
struct AreaOutcome {
  std::string blocks;              // its blocks, as the report gets them; empty when it failed
  std::vector<std::string> notes;  // its lines for standard error, tagged, in order
  std::optional<RunStop> stop;     // what ended it early: a failure, a break or a signal
  std::string stop_line;           // a failure's line for standard error, tagged
  std::exception_ptr fault;        // a fault of the program itself, for the run's thread
  AreaSectionFiles sections;       // with --duplicates or --future, the files of a checked area
  bool ends_run = false;           // the stop is the lines file's, which ends the whole run
  // With --lines DIR, a checked area's lines for its lines file, written at its turn.
  std::optional<HeldLines> lines;
  // Which of `notes` name a file without description (the area's first ones): the run names
  // them while its cap allows, in the board file's order.
  std::vector<std::size_t> undescribed_notes;
};

// One area's check and what it is given.
struct AreaJob {
  const BoardArea& area;
  Platform platform;  // its seams of the area's place
  AreaCheckpoint& check;
  WaitCheck* wait = nullptr;           // the area's wait check, for a shared listing's load
  SharedListing* shared = nullptr;     // its listing when other areas name it too
  bool missing = false;                // --missing
  const std::string& report_typed;     // the report, for the stop's line
  std::optional<FileIdentity> report;  // the report's file, which no area may read as a listing
  std::atomic<std::uint64_t>* entries = nullptr;  // the files walked, counted on
  // Called after each file walked, on the area's thread: the run's own thread shows progress.
  std::function<void()> entry_met = {};
  // With --duplicates or --future: the board block's sections, which give each directory's
  // opener; `duplicates` and `future` say which the area notes its files for, `start` is the
  // run's start on the system clock.
  BoardSections* sections = nullptr;
  std::size_t area_index = 0;  // the area's place in the board file, from 0
  bool duplicates = false;
  bool future = false;
  std::int64_t start = 0;
  // With --lines DIR: the area's lines file, DIR/TAG.LIN made whole.
  std::optional<std::string> lines = {};
};

// Checks the area: its blocks, notes and stop.
AreaOutcome CheckArea(const AreaJob& job);

}  // namespace velto
