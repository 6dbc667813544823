#pragma once
// A text file that one run appends whole lines to, durably: created when missing, refused when
// it is the file the run must not write, locked, written from its write position (over a
// Ctrl-Z near its end), through a buffer of whole lines written out once it holds 512 bytes,
// cut back after a failed write, synced on every close and checked at the close to be still
// the file its name leads to. The report writes its block through it, and --lines its lines.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "dosservice/run_error.h"
#include "dosservice/run_stop.h"
#include "platform/file_system.h"
#include "reconcile/line_buffer.h"
#include "reconcile/path_rule.h"

namespace velto {

// Which file it is: the report, a DOS path made full by the path rule, or the lines file of
// --lines, a path of this system (FileSystem::OpenLines); what standard error calls it and what
// it holds.
struct AppendRole {
  enum class Path : std::uint8_t { Dos, System };
  Path path = Path::Dos;
  std::string_view noun = "report";         // "report cannot be written"
  std::string_view contents = "the block";  // "the block went to ..."
};

// The answer on the file just opened, by what it is (the listing, say): a refusal, AccessDenied
// with the line for standard error as its reason, or none when it may be written.
using OpenedJudge = std::function<DosStatus(const FileIdentity& opened)>;

class AppendFile {
 public:
  explicit AppendFile(FileSystem& file_system, AppendRole role = {})
      : file_system_(file_system), role_(role) {}

  // Refuses an empty name, makes the full path (path rule) of a DOS path, opens it for reading
  // and writing (creating a missing file), refuses a disk file `judge` refuses, locks a disk
  // file and moves to the write position; a line end goes before the first line when the file
  // ends in a torn line. Lines end in `line_end`.
  void Open(const RunPath& path, const OpenedJudge& judge, std::string_view line_end = "\r\n");
  // Adds the text and a line end to the buffer and writes out what is due.
  void PutLine(std::string_view text);
  // Room at the buffer's end for a line of up to `most` characters, made there in place and
  // then ended by EndLine; nothing else may come between.
  char* LineRoom(std::size_t most) {
    if (line_end_first_) {
      line_end_first_ = false;
      buffer_.Append(line_end_);
    }
    return buffer_.Room(most + line_end_.size());
  }
  // Ends the line made in the room just before `end`: adds the line end and writes out what
  // is due, as PutLine does.
  void EndLine(char* end) {
    end = std::copy(line_end_.begin(), line_end_.end(), end);
    buffer_.Take(end);
    // A device gets each line as soon as it is complete; a disk file whole lines, 512 bytes
    // or more at a time, so that a kill never leaves a torn line; lines held in memory stay.
    if (buffer_.size() >= kBufferSize ? target_ != Target::Memory : target_ == Target::Device) {
      WriteOut();
    }
  }
  // Lines held in memory from now on, not written: the block of a board's area, made before
  // its turn in the report. They end in CR LF; TakeHeld gives them.
  void HoldInMemory() {
    target_ = Target::Memory;
    line_end_ = "\r\n";
    line_end_first_ = false;
    buffer_.Clear();
  }
  // The lines held in memory so far, taken out.
  std::string TakeHeld() {
    std::string held(buffer_.Text());
    buffer_.Clear();
    return held;
  }
  // Whole lines written in one write, after the lines buffered: a block made in memory. A
  // failure cuts the file back to the end of the last whole write, so a block reaches the
  // file whole or not at all.
  void PutBlock(std::string_view lines) {
    if (line_end_first_) {
      line_end_first_ = false;
      buffer_.Append(line_end_);
    }
    buffer_.Append(lines);
    whole_ = "block";
    WriteOut();
  }
  // Writes out the buffer, syncs and closes. Raises a failure as any write does, but the file
  // counts as closed (given up) first. Nothing to do when it is closed. A file whose name no
  // longer leads to the file written (replaced, renamed or removed meanwhile) gives 75.
  void Close();
  bool IsOpen() const { return file_.is_open(); }
  // Which file a path leads to now, for the check at the close; unset: the file system's
  // IdentifyPath (a DOS path). The lines file's path is one of this system.
  using PathIdentity = std::function<DosResult<FileIdentity>(std::string_view path)>;
  void IdentifyPathBy(PathIdentity identify) { identify_path_ = std::move(identify); }
  // A character device, fifo or pipe: each line written as soon as it is complete.
  bool IsDevice() const { return target_ == Target::Device; }
  // The open file, as FileSystem::Identify tells it.
  DosResult<FileIdentity> Identity() { return Checked(file_->Identify()); }
  // What an open disk file held before its write position; empty for a device. A refused
  // read gives the file up and raises, as a refused read of the window does.
  std::string ReadBack();

 private:
  // A disk file is locked, positioned and written in whole lines, 512 bytes or more at a time;
  // a character device or fifo gets each line as soon as it is complete; lines held in memory
  // are never written.
  enum class Target : std::uint8_t { Disk, Device, Memory };
  // The least a disk file is written at a time, in whole lines.
  static constexpr std::size_t kBufferSize = 512;

  // Open for reading and writing, creating a missing file; raises by the open failure table.
  OpenFile OpenOrCreate(const std::string& full_path);
  // Where the lines go, and whether a line end must come first to start them on a line of
  // their own.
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
  void WriteLines(File& file, std::string_view lines);
  void CutBack(File& file);
  // After a failed write over the old bytes from the Ctrl-Z on: writes back those the whole
  // lines written do not cover, so that with the cut the file is as the run found it.
  void PutBackOldTail(File& file);
  // Brings a disk file's data to stable storage on a path that gives it up; failures ignored.
  void SyncQuietly(File& file);
  // Empty when the file's name still leads to the open file, else what standard error says.
  std::string ReplacedReport(File& file);
  // Raises the run-time error of a write the system refused or did not take whole.
  void WriteBytes(File& file, std::string_view bytes);
  // The run-time error of a refused read, write, lock or close.
  RunError RefusalError(DosError error) const;
  // Raises the refusal of a read, write or close (`what`: "report cannot be written").
  template <class Answer>
  [[noreturn]] void RaiseRefused(const Answer& answer, std::string_view what) const;
  // Raises the refusal of an open or create.
  template <class Answer>
  [[noreturn]] void RaiseOpenRefused(Operation operation, const Answer& answer) const;
  // The file's noun followed by `rest`: "report cannot be written".
  std::string Noun(std::string_view rest) const {
    return std::string(role_.noun) + std::string(rest);
  }
  // What standard error says when the file's size cannot be told.
  std::string PositionDetail(DosError error) const;
  // Syncs and closes the file without writing out the buffer.
  void GiveUp();
  // GiveUp, then raises `error`.
  [[noreturn]] void GiveUpAndRaise(RunError error, std::string detail);

  // Reads the file from its start into `bytes` until `size` are there or the file ends.
  void ReadInto(std::string& bytes, std::uint64_t size);

  FileSystem& file_system_;
  const AppendRole role_;
  PathIdentity identify_path_;
  std::string line_end_ = "\r\n";
  bool line_end_first_ = false;  // the file ends in a torn line: a line end before the first
  OpenFile file_;                // file 3, open from the open to the close
  Target target_ = Target::Disk;
  LineBuffer buffer_;       // whole lines not yet written out
  std::string typed_path_;  // the name as given, for messages
  std::string full_path_;   // the full path, looked at again at the close
  std::uint64_t size_at_open_ = 0;
  std::uint64_t written_end_ = 0;  // the end of the last whole line written
  std::uint64_t position_ = 0;     // where the next write goes
  std::uint64_t old_tail_at_ = 0;  // the write position
  std::string old_tail_;           // the old bytes from there to the old end, at most 128
  // What a failed write leaves whole at the file's end: a line, or a block once blocks are put.
  std::string_view whole_ = "line";
};

}  // namespace velto
