#pragma once
// The report: one block appended per run, through a buffer of whole lines written out once it
// holds 512 bytes, so that every write ends on a line end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/statement.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "reconcile/report_fields.h"

namespace velto {

class ReportFile {
 public:
  ReportFile(FileSystem& file_system, Clock& clock, StatementCheck& check)
      : file_system_(file_system), clock_(clock), check_(check) {}

  // Opens the report (path rule) as file 3 for appending, locked, at its write position, and
  // writes H1 to H5. The report's path is the one typed; the listing's is shown, and looked
  // up by `listing_typed` (the same when empty) to refuse a report that is the listing.
  void WriteReportHeader(std::string_view report_path, std::string_view scan_path,
                         std::string_view listing_path, std::string_view listing_typed = {});
  // The body line "Nothing Done".
  void WriteNothingDone();
  // The entry's line (EntryLine) and a line end.
  void WriteEntryLine(const ReportEntry& entry);
  // F1 to F3, then the close; the lines of `section` (a second section) between F1 and F2.
  void WriteReportFooter(const std::vector<std::string>& section = {});

  // The close of the stop: writes out the buffer, syncs and closes. Raises a failure as any
  // write does, but the file counts as closed (given up) first. Nothing to do when it is
  // closed. A report whose name no longer leads to the file written (replaced, renamed or
  // removed meanwhile) gives 75.
  void Close();
  bool IsOpen() const { return file_.is_open(); }

 private:
  // A disk file is locked, positioned and written in whole lines, 512 bytes or more at a time;
  // a character device or fifo gets each line as soon as it is complete.
  enum class Target : std::uint8_t { Disk, Device };

  // Refuses an empty name, makes the full path, opens (creating when missing), refuses the
  // listing itself, locks a disk file and moves to the write position; a CR LF goes first
  // when the file ends in a torn line.
  void Open(std::string_view report_path, std::string_view listing_path);
  // Open for reading and writing, creating a missing file; raises by the open failure table.
  OpenFile OpenOrCreate(const std::string& full_path);
  // Where the block goes, and whether a CR LF must come first to start it on a line of its
  // own.
  struct WriteStart {
    std::uint64_t position = 0;
    bool needs_line_end = false;
  };
  // The first Ctrl-Z among the last 128 bytes, else the end of the file; notes the size.
  WriteStart FindWritePosition();
  // The current date text, four blanks, the current time text; the date is read first.
  std::string StampText();
  // Adds the text and a line end to the buffer and writes out what is due.
  void PutLine(std::string_view text);
  // Writes out the whole buffer while the file is open.
  void WriteOut();
  // Writes whole lines; on a failure cuts the file back to the end of the last whole line
  // written (never below its size at the open) and gives the failure's number, else 0.
  std::uint8_t WriteLines(FileHandle handle, std::string_view lines);
  void CutBack(FileHandle handle);
  // Brings a disk file's data to stable storage on a path that gives it up; failures ignored.
  void SyncQuietly(FileHandle handle);
  // Empty when the report's name still leads to the open file, else what standard error says.
  std::string ReplacedReport(FileHandle handle);
  // 0 when the system took all the bytes; else the run-time error of the write.
  std::uint8_t WriteBytes(FileHandle handle, std::string_view bytes);
  // The run-time error of a refused read, write, lock or close.
  std::uint8_t RefusalNumber(DosError error) const;
  // Syncs and closes the file without writing out the buffer, then raises `number`.
  [[noreturn]] void GiveUpAndRaise(std::uint8_t number, std::string detail = {});

  FileSystem& file_system_;
  Clock& clock_;
  StatementCheck& check_;
  OpenFile file_;  // file 3, open from the header to the close
  Target target_ = Target::Disk;
  std::string buffer_;      // whole lines not yet written out
  std::string typed_path_;  // the report's name as given, for messages
  std::string full_path_;   // the report's full path, looked at again at the close
  std::uint64_t size_at_open_ = 0;
  std::uint64_t written_end_ = 0;  // the end of the last whole line written
};

}  // namespace velto
