#pragma once
// The report: one block appended per run, through a 512-byte buffer.

#include <cstdint>
#include <string>
#include <string_view>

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
  // writes H1 to H5.
  void WriteReportHeader(std::string_view report_path, std::string_view scan_path,
                         std::string_view listing_path);
  // The body line "Nothing Done".
  void WriteNothingDone();
  // The entry's line (EntryLine) and a line end.
  void WriteEntryLine(const ReportEntry& entry);
  // F1 to F3, then the close.
  void WriteReportFooter();

  // The close of the stop: writes out the buffer and closes. Raises a failure as any write
  // does, but the file counts as closed (given up) first. Nothing to do when it is closed.
  void Close();
  bool IsOpen() const { return file_.is_open(); }

 private:
  // A disk file is locked, positioned and written in blocks of 512 bytes; a character device
  // or fifo gets each line as soon as it is complete.
  enum class Target : std::uint8_t { Disk, Device };

  // Refuses an empty name, makes the full path, opens (creating when missing), locks a disk
  // file and moves to the write position.
  void Open(std::string_view report_path);
  // Open for reading and writing, creating a missing file; raises by the open failure table.
  OpenFile OpenOrCreate(const std::string& full_path);
  // The first Ctrl-Z among the last 128 bytes, else the end of the file.
  std::uint64_t FindWritePosition();
  // The current date text, four blanks, the current time text; the date is read first.
  std::string StampText();
  // Adds the text and a line end to the buffer and writes out what is due.
  void PutLine(std::string_view text);
  // Writes one block while the file is open.
  void WriteOut(std::string_view block);
  // 0 when the system took all the bytes; else the run-time error of the write.
  std::uint8_t WriteBytes(FileHandle handle, std::string_view bytes);
  // The run-time error of a refused read, write, lock or close.
  std::uint8_t RefusalNumber(DosError error) const;
  // Closes the file without writing out the buffer, then raises `number`.
  [[noreturn]] void GiveUpAndRaise(std::uint8_t number);

  FileSystem& file_system_;
  Clock& clock_;
  StatementCheck& check_;
  OpenFile file_;  // file 3, open from the header to the close
  Target target_ = Target::Disk;
  std::string buffer_;  // text not yet written out
};

}  // namespace velto
