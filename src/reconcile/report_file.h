#pragma once
// The report: one block appended per run (header, body lines, footer), written line by line
// through the append-only file that keeps it durable and whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/run_error.h"
#include "dosservice/statement.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "reconcile/append_file.h"
#include "reconcile/path_rule.h"
#include "reconcile/report_fields.h"

namespace velto {

// An area of a board run that could not be checked: its tag as spelled in the board file and
// the run-time error that stopped it.
struct FailedArea {
  std::string tag;
  RunError error = RunError::PathNotFound;
};

// What the board block says of a board run: the board file as shown, the areas checked and
// named, and those that failed, in the board file's order.
struct BoardSummary {
  std::string board_path;
  std::size_t checked = 0;
  std::size_t areas = 0;
  std::vector<FailedArea> failed;
};

// The refusal of a report (`report`, typed as `report_typed`) that is, by identity, the file
// the run reads by the full path `read_full` (`read`: "listing", "board file"): AccessDenied
// with the line for standard error as its reason; none when it is another file.
DosStatus RefusalOfReportAs(FileSystem& fs, const FileIdentity& report,
                            std::string_view report_typed, const std::string& read_full,
                            std::string_view read);

class ReportFile {
 public:
  ReportFile(FileSystem& file_system, Clock& clock, StatementCheck& check)
      : file_system_(file_system), file_(file_system), clock_(clock), check_(check) {}

  // Opens the report (path rule) as file 3 for appending, locked, at its write position (the
  // report made when missing, nothing written yet); a report that is the listing (`read`:
  // what the run has read from it, "listing" or "board file") is refused. The report's and
  // the listing's full paths are made once, here when not yet made.
  void Open(const RunPath& report, const RunPath& listing, std::string_view read = "listing");
  // H1 to H5: the stamp, the checked directory and the listing as shown, the label, the rule.
  void WriteHeader(std::string_view scan_path, std::string_view listing_path);
  // The body line "Nothing Done".
  void WriteNothingDone();
  // The entry's line (PutEntryLine) and a line end, made in place in the file's buffer.
  void WriteEntryLine(const ReportEntry& entry);
  // F1 to F3, then the close; the lines of `section` (a second section) between F1 and F2.
  void WriteReportFooter(const std::vector<std::string>& section = {});

  // The blocks of an area of a board run, made in memory, not written: from here on every
  // block goes into memory, byte for byte as it would reach the report, until TakeBlocks.
  void HoldInMemory() { file_.HoldInMemory(); }
  // The blocks made in memory so far, taken out.
  std::string TakeBlocks() { return file_.TakeHeld(); }
  // An area's blocks made in memory, written whole in one write (AppendFile::PutBlock).
  void WriteBlocks(std::string_view blocks);
  // The board block that ends a board run's report, then the close; the lines of `sections`
  // (the copies and the files dated in the future) after the failed areas.
  void WriteBoardBlock(const BoardSummary& summary, const std::vector<std::string>& sections = {});

  // The close of the stop: writes out the buffer, syncs and closes. Raises a failure as any
  // write does, but the file counts as closed (given up) first. Nothing to do when it is
  // closed. A report whose name no longer leads to the file written (replaced, renamed or
  // removed meanwhile) gives 75.
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  // The open report, as the file system identifies it.
  DosResult<FileIdentity> Identity() { return file_.Identity(); }

 private:
  // F1, the lines of `section`, F2 and F3.
  std::vector<std::string> FooterLines(const std::vector<std::string>& section);
  // The current date text, four blanks, the current time text, of one reading of the clock.
  std::string StampText();

  FileSystem& file_system_;
  AppendFile file_;  // file 3, open from the header to the close
  Clock& clock_;
  StatementCheck& check_;
};

}  // namespace velto
