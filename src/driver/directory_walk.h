#pragma once
// One checked directory of a run: made a full path and entered, its ordinary files walked in
// order, each looked up in the listing's table, and a report line written for each it does
// not list. The single run walks its one directory with it; a board run every directory of
// every area.

#include <string>
#include <string_view>

#include "dosservice/directory_search.h"
#include "dosservice/statement.h"

namespace velto {

class CopyNotes;
class FileSystem;
class FutureStep;
class ListingLinesStep;
class MissingStep;
class NameTable;
class ReportFile;
struct RunDirectory;

// What a walk tells besides its report lines: that an entry was met (the working indicator)
// and the lines for standard error (made by ProgramLine). A single run shows and writes them;
// a board's area counts the entries and keeps the lines for its turn.
class WalkOutput {
 public:
  virtual ~WalkOutput() = default;
  virtual void EntryMet() = 0;
  virtual void Note(std::string line) = 0;
};

// Makes the directory of full path `full` current; `shown` and `what` name it for standard
// error. A refusal stops the run with 76, or 75 for a denied access.
void ChangeDirectory(FileSystem& file_system, std::string_view full, std::string_view shown,
                     std::string_view what);

// The steps of the options that note the walk's entries, each null without its option.
struct WalkSteps {
  MissingStep* missing = nullptr;     // --missing
  ListingLinesStep* lines = nullptr;  // --lines
  CopyNotes* copies = nullptr;        // --duplicates
  FutureStep* future = nullptr;       // --future
};

class DirectoryWalk {
 public:
  DirectoryWalk(FileSystem& file_system, StatementCheck& check, ReportFile& report,
                WalkOutput& output, WalkSteps steps)
      : fs_(file_system),
        check_(check),
        report_(report),
        output_(output),
        search_(file_system),
        missing_(steps.missing),
        lines_(steps.lines),
        copies_(steps.copies),
        future_(steps.future) {}

  // The checked directory's full path made by the directory rule from `scan.typed`, kept in
  // `scan.full`, then entered.
  void Enter(RunDirectory& scan);
  // The walk of the current directory, `scan_typed` naming it, its entries looked up in
  // `names`: the body of the report's block ("Nothing Done" when it has no ordinary file).
  void Walk(std::string_view scan_typed, const NameTable& names);

 private:
  // The entry `found` stands on made ready for ProcessEntry; the search's answer.
  DosStatus Settle(DosStatus found);
  void ProcessEntry();
  // The entry found noted for --duplicates and --future, listed or not.
  void NoteContent(bool unfollowed_link);
  void Step(Statement statement) { check_.Before(statement); }

  FileSystem& fs_;
  StatementCheck& check_;
  ReportFile& report_;
  WalkOutput& output_;
  DirectorySearch search_;
  MissingStep* missing_;
  ListingLinesStep* lines_;
  CopyNotes* copies_;
  FutureStep* future_;
  const NameTable* names_ = nullptr;  // the walk's table, while it walks
  bool listed_ = false;               // whether the listing names the entry found
};

}  // namespace velto
