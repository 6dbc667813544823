#pragma once
// The report: one block appended per run, through a 512-byte buffer.

#include <cstdint>
#include <memory>
#include <string>

#include "driver/statement.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace velto {

class ReportFile {
 public:
  ReportFile(FileSystem& file_system, Clock& clock, StatementCheck& check)
      : file_system_(file_system), clock_(clock), check_(check) {}

  // Opens the report (path rule) as file 3 for appending, locked, at its write position, and
  // writes H1 to H5.
  void WriteReportHeader(const std::string& report_path, const std::string& scan_path,
                         const std::string& listing_path);
  // The body line "Nothing Done".
  void WriteNothingDone();
  // Name, two blanks, size, two blanks, date, two blanks, time, line end.
  void WriteEntryLine(const std::string& name, const std::string& size, const std::string& date,
                      const std::string& time);
  // F1 to F3, then the close.
  void WriteReportFooter();

  // The close of the stop: writes out the buffer and closes. Raises a failure as any write
  // does, but the file counts as closed (given up) first.
  void Close();
  bool IsOpen() const { return handle_ >= 0; }

 private:
  FileSystem& file_system_;
  Clock& clock_;
  StatementCheck& check_;
  FileHandle handle_ = -1;
  // Further state as the implementation needs it.
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace velto
