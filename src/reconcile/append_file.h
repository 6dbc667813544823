#pragma once
// A text file that one run appends whole lines to, durably: created when missing, refused when
// it is the file the run must not write, locked, written from its write position (over a
// Ctrl-Z near its end), through a buffer of whole lines written out once it holds 512 bytes,
// cut back after a failed write, synced on every close and checked at the close to be still
// the file its name leads to. The report writes its block through it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dosservice/run_error.h"
#include "platform/file_system.h"
#include "reconcile/line_buffer.h"

namespace velto {

class AppendFile {
 public:
  explicit AppendFile(FileSystem& file_system) : file_system_(file_system) {}

  // Refuses an empty name, makes the full path (path rule), opens it for reading and writing
  // (creating a missing file), refuses the listing the run has read, locks a disk file
  // and moves to the write position; a CR LF goes first when the file ends in a torn line.
  void Open(std::string_view report_path, std::string_view listing_path);
  // Adds the text and a line end to the buffer and writes out what is due.
  void PutLine(std::string_view text);
  // Room at the buffer's end for a line of up to `most` characters, made there in place and
  // then ended by EndLine; nothing else may come between.
  char* LineRoom(std::size_t most) { return buffer_.Room(most + kLineEnd.size()); }
  // Ends the line made in the room just before `end`: adds the line end and writes out what
  // is due, as PutLine does.
  void EndLine(char* end) {
    end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
    buffer_.Take(end);
    // A device gets each line as soon as it is complete; a disk file whole lines, 512 bytes
    // or more at a time, so that a kill never leaves a torn line.
    if (target_ == Target::Device || buffer_.size() >= kBufferSize) WriteOut();
  }
  // Writes out the buffer, syncs and closes. Raises a failure as any write does, but the file
  // counts as closed (given up) first. Nothing to do when it is closed. A file whose name no
  // longer leads to the file written (replaced, renamed or removed meanwhile) gives 75.
  void Close();
  bool IsOpen() const { return file_.is_open(); }

 private:
  // A disk file is locked, positioned and written in whole lines, 512 bytes or more at a time;
  // a character device or fifo gets each line as soon as it is complete.
  enum class Target : std::uint8_t { Disk, Device };
  // The least a disk file is written at a time, in whole lines.
  static constexpr std::size_t kBufferSize = 512;
  static constexpr std::string_view kLineEnd = "\r\n";

  // Open for reading and writing, creating a missing file; raises by the open failure table.
  OpenFile OpenOrCreate(const std::string& full_path);
  // Where the lines go, and whether a CR LF must come first to start them on a line of their
  // own.
  struct WriteStart {
    std::uint64_t position = 0;
    bool needs_line_end = false;
  };
  // The first Ctrl-Z among the last 128 bytes, else the end of the file; notes the size and
  // the old bytes from the Ctrl-Z on.
  WriteStart FindWritePosition();
  // Writes out the whole buffer while the file is open.
  void WriteOut();
  // Writes whole lines; on a failure cuts the file back to the end of the last whole line
  // written (never below its size at the open) and raises it.
  void WriteLines(FileHandle handle, std::string_view lines);
  void CutBack(FileHandle handle);
  // After a failed write over the old bytes from the Ctrl-Z on: writes back those the whole
  // lines written do not cover, so that with the cut the file is as the run found it.
  void PutBackOldTail(FileHandle handle);
  // Brings a disk file's data to stable storage on a path that gives it up; failures ignored.
  void SyncQuietly(FileHandle handle);
  // Empty when the file's name still leads to the open file, else what standard error says.
  std::string ReplacedReport(FileHandle handle);
  // Raises the run-time error of a write the system refused or did not take whole.
  void WriteBytes(FileHandle handle, std::string_view bytes);
  // The run-time error of a refused read, write, lock or close.
  RunError RefusalError(DosError error) const;
  // Raises the refusal of a read, write or close (`what`: "report cannot be written").
  template <class Answer>
  [[noreturn]] void RaiseRefused(const Answer& answer, std::string_view what) const;
  // Raises the refusal of an open or create.
  template <class Answer>
  [[noreturn]] void RaiseOpenRefused(Operation operation, const Answer& answer) const;
  // Moves to `position`, from the start; a refusal gives the file up.
  void PositionAt(std::uint64_t position);
  // What standard error says of a failed positioning.
  std::string PositionDetail(DosError error) const;
  // Syncs and closes the file without writing out the buffer.
  void GiveUp();
  // GiveUp, then raises `error`.
  [[noreturn]] void GiveUpAndRaise(RunError error, std::string detail);

  FileSystem& file_system_;
  OpenFile file_;  // file 3, open from the open to the close
  Target target_ = Target::Disk;
  LineBuffer buffer_;       // whole lines not yet written out
  std::string typed_path_;  // the name as given, for messages
  std::string full_path_;   // the full path, looked at again at the close
  std::uint64_t size_at_open_ = 0;
  std::uint64_t written_end_ = 0;  // the end of the last whole line written
  std::uint64_t old_tail_at_ = 0;  // the write position
  std::string old_tail_;           // the old bytes from there to the old end, at most 128
};

}  // namespace velto
