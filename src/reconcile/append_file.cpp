#include "reconcile/append_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "dosservice/run_stop.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "reconcile/path_rule.h"
#include "reconcile/write_position.h"

namespace velto {

void AppendFile::Close() {
  if (!IsOpen()) return;
  // Taken out before anything can fail: the stop never comes back to this file, and a failure
  // below releases the handle on its way.
  OpenFile file = std::move(file_);
  // The lines left leave the buffer first; nothing adds to its storage while they are written.
  const std::string_view rest = buffer_.Text();
  buffer_.Clear();
  try {
    WriteLines(*file, rest);
    // The block reaches stable storage before the run reports it complete.
    if (target_ == Target::Disk) {
      if (const DosStatus synced = Checked(file->Sync()); !synced.ok()) {
        RaiseRunError(
            RunErrorFor(Operation::CommitReport, synced.error),
            RefusalDetail(typed_path_, Noun(" cannot be synced"), synced.error, synced.reason));
      }
    }
  } catch (const RunStop&) {
    SyncQuietly(*file);  // a failing close syncs too; the file goes on the way out
    throw;
  }
  const std::string replaced = ReplacedReport(*file);
  if (const DosStatus closed = Checked(file.Close()); !closed.ok()) {
    RaiseRefused(closed, "report cannot be closed");
  }
  if (!replaced.empty()) RaiseRunError(RunError::PathFileAccessError, replaced);
}

std::string AppendFile::ReplacedReport(File& file) {
  if (target_ != Target::Disk) return {};
  const DosResult<FileIdentity> open = Checked(file.Identify());
  if (!open.ok()) return {};
  if (open.value.links == 0) {
    return FailureText(typed_path_, "removed while the run wrote it; ") +
           std::string(role_.contents) + " went to a file with no name left";
  }
  // A descriptor's name ("-", /dev/fd/N) leads to the descriptor itself.
  if (role_.path == AppendRole::Path::System && DescriptorOfLines(full_path_)) return {};
  const DosResult<FileIdentity> named =
      Checked(identify_path_ ? identify_path_(full_path_) : file_system_.IdentifyPath(full_path_));
  if (named.ok() && named.value.SameFile(open.value)) return {};
  const std::string& where = open.value.where;
  return FailureText(typed_path_, "replaced while the run wrote it; ") +
         std::string(role_.contents) + " went to " +
         (where.empty() ? std::string("a file of another name") : where);
}

void AppendFile::Open(const RunPath& path, const OpenedJudge& judge, std::string_view line_end) {
  if (path.typed().empty()) {
    RaiseRunError(RunError::BadFileNameOrNumber, "the report argument is empty");
  }
  typed_path_ = path.typed();
  line_end_ = line_end;
  line_end_first_ = false;
  full_path_ = role_.path == AppendRole::Path::Dos ? path.Full(file_system_) : path.typed();
  file_ = OpenOrCreate(full_path_);
  buffer_.Clear();
  const DosResult<FileIdentity> identity = Checked(file_->Identify());
  target_ = identity.value.character_device ? Target::Device : Target::Disk;
  if (target_ == Target::Device) return;
  // A file the run must not write (the listing it has just read, under whatever name).
  if (identity.ok() && judge) {
    if (DosStatus refused = judge(identity.value); !refused.ok()) {
      GiveUpAndRaise(RunError::PathFileAccessError, std::move(refused.reason));
    }
  }
  // Held until the close, so a second run on the same file cannot write over these lines.
  if (const DosStatus locked = Checked(file_->Lock()); !locked.ok()) {
    GiveUpAndRaise(RefusalError(locked.error),
                   RefusalDetail(typed_path_, role_.noun, locked.error, locked.reason));
  }
  const WriteStart start = FindWritePosition();
  position_ = start.position;
  written_end_ = start.position;
  // A torn last line (a crash, a file of other line ends) must not run into the first line.
  line_end_first_ = start.needs_line_end;
}

std::string AppendFile::ReadBack() {
  std::string bytes;
  if (!IsOpen() || target_ != Target::Disk || old_tail_at_ == 0) return bytes;
  ReadInto(bytes, old_tail_at_);
  return bytes;
}

void AppendFile::ReadInto(std::string& bytes, std::uint64_t size) {
  std::array<char, 4096> chunk{};
  while (bytes.size() < size) {
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - bytes.size()));
    const DosResult<std::size_t> read =
        Checked(file_->ReadAt(bytes.size(), std::span<char>(chunk).first(wanted)));
    if (!read.ok()) {
      GiveUpAndRaise(RefusalError(read.error),
                     RefusalDetail(typed_path_, Noun(" cannot be read"), read.error, read.reason));
    }
    if (read.value == 0) break;
    bytes.append(chunk.data(), read.value);
  }
}

OpenFile AppendFile::OpenOrCreate(const std::string& full_path) {
  const auto open = [&](ReportOpen how) {
    return role_.path == AppendRole::Path::Dos ? Checked(file_system_.OpenReport(full_path, how))
                                               : Checked(file_system_.OpenLines(full_path, how));
  };
  DosResult<OpenFile> opened = open(ReportOpen::Existing);
  if (opened.error == DosError::FileNotFound) {
    DosResult<OpenFile> created = open(ReportOpen::Create);
    if (!created.ok()) RaiseOpenRefused(Operation::CreateReport, created);
    if (const DosStatus closed = Checked(created.value.Close()); !closed.ok()) {
      RaiseRunError(
          RunErrorFor(Operation::DiskFileIo, closed.error),
          RefusalDetail(typed_path_, Noun(" cannot be created"), closed.error, closed.reason));
    }
    opened = open(ReportOpen::Existing);
  }
  if (opened.error == DosError::AccessDenied) {
    // A file that opens for writing only still cannot be appended to: its end is not readable.
    DosResult<OpenFile> write_only = open(ReportOpen::WriteOnly);
    if (write_only.ok()) {
      Checked(write_only.value.Close());
      RaiseRunError(RunError::PathFileAccessError,
                    FailureText(typed_path_, Noun(" cannot be read, so its end cannot be found")));
    }
    RaiseOpenRefused(Operation::OpenReport, write_only);
  }
  if (!opened.ok()) RaiseOpenRefused(Operation::OpenReport, opened);
  return std::move(opened.value);
}

AppendFile::WriteStart AppendFile::FindWritePosition() {
  const DosResult<std::uint64_t> end = Checked(file_->Size());
  if (!end.ok()) {
    GiveUpAndRaise(RunErrorFor(Operation::PositionReport, end.error), PositionDetail(end.error));
  }
  const std::uint64_t size = end.value;
  size_at_open_ = size;
  old_tail_at_ = 0;
  old_tail_.clear();
  if (size == 0) return {};
  const std::uint64_t start = WindowStart(size);
  std::array<char, kWritePositionWindow> window{};
  const auto wanted = static_cast<std::size_t>(size - start);
  std::size_t filled = 0;
  while (filled < wanted) {
    const DosResult<std::size_t> read = Checked(
        file_->ReadAt(start + filled, std::span<char>(window).subspan(filled, wanted - filled)));
    if (!read.ok()) {
      GiveUpAndRaise(RefusalError(read.error),
                     RefusalDetail(typed_path_, "report cannot be read", read.error, read.reason));
    }
    if (read.value == 0) break;
    filled += read.value;
  }
  const std::string_view read(window.data(), filled);
  const std::uint64_t position = WritePosition(size, read);
  // The old bytes the block goes over, from the Ctrl-Z on: put back if a write on them fails.
  old_tail_at_ = position;
  old_tail_.assign(read.substr(static_cast<std::size_t>(std::min(position - start, filled))));
  // A lines file's line ends in LF, whether CR LF or LF: the listing's reader takes either.
  const std::string_view ends =
      role_.path == AppendRole::Path::System ? std::string_view("\n") : std::string_view(line_end_);
  return {position, NeedsLineEnd(size, read, ends)};
}

void AppendFile::PutLine(std::string_view text) {
  EndLine(std::copy(text.begin(), text.end(), LineRoom(text.size())));
}

void AppendFile::WriteOut() {
  // The lines leave the buffer before they are written: a failure loses them, so nothing
  // written later can stand where they should be. They are written from the buffer's own
  // storage, which nothing adds to meanwhile, so a long report allocates nothing per block.
  const std::string_view leaving = buffer_.Text();
  buffer_.Clear();
  try {
    WriteLines(*file_, leaving);
  } catch (const RunStop& failure) {
    // A full disk gives the file up; a refused write gives its text up, and the file stays
    // open for the stop to close.
    if (failure.kind == StopKind::RunError && failure.error == RunError::DiskFull) GiveUp();
    throw;
  }
}

void AppendFile::WriteLines(File& file, std::string_view lines) {
  try {
    WriteBytes(file, lines);
  } catch (const RunStop&) {
    CutBack(file);
    throw;
  }
  written_end_ += lines.size();
}

void AppendFile::CutBack(File& file) {
  if (target_ != Target::Disk) return;  // a device or fifo cannot be cut
  const std::uint64_t end = std::max(written_end_, size_at_open_);
  try {
    Checked(file.Truncate(end));
    PutBackOldTail(file);
    position_ = end;
  } catch (const RunStop&) {  // a device failure on top of the failure at hand
  }
}

void AppendFile::PutBackOldTail(File& file) {
  const std::uint64_t tail_end = old_tail_at_ + old_tail_.size();
  if (written_end_ >= tail_end) return;  // the old bytes lie under whole lines written
  const auto from = static_cast<std::size_t>(written_end_ - old_tail_at_);
  // Within the old size: the bytes go back where they stood and need no new room.
  Checked(file.WriteAt(written_end_, std::string_view(old_tail_).substr(from)));
}

void AppendFile::SyncQuietly(File& file) {
  if (target_ != Target::Disk) return;
  try {
    Checked(file.Sync());
  } catch (const RunStop&) {  // a device failure on top of the failure at hand
  }
}

void AppendFile::WriteBytes(File& file, std::string_view bytes) {
  if (bytes.empty()) return;
  const DosResult<std::size_t> written = Checked(file.WriteAt(position_, bytes));
  if (!written.ok()) RaiseRefused(written, Noun(" cannot be written"));
  position_ += written.value;
  if (written.value < bytes.size()) {
    RaiseRunError(RunError::DiskFull,
                  FailureText(typed_path_, "disk full; the " + Noun(" keeps its last whole ") +
                                               std::string(whole_)));
  }
}

RunError AppendFile::RefusalError(DosError error) const {
  return RunErrorFor(target_ == Target::Device ? Operation::DeviceIo : Operation::DiskFileIo,
                     error);
}

template <class Answer>
void AppendFile::RaiseRefused(const Answer& answer, std::string_view what) const {
  RaiseRunError(RefusalError(answer.error),
                RefusalDetail(typed_path_, what, answer.error, answer.reason));
}

template <class Answer>
void AppendFile::RaiseOpenRefused(Operation operation, const Answer& answer) const {
  const std::string what =
      operation == Operation::CreateReport ? Noun(" cannot be created") : Noun("");
  RaiseRunError(RunErrorFor(operation, answer.error),
                RefusalDetail(typed_path_, what, answer.error, answer.reason));
}

std::string AppendFile::PositionDetail(DosError error) const {
  return FailureText(typed_path_,
                     FailureText("write position in the " + Noun(" not found"), CauseText(error)));
}

void AppendFile::GiveUp() {
  buffer_.Clear();
  OpenFile file = std::exchange(file_, {});
  SyncQuietly(*file);
  Checked(file.Close());  // its own failure, if any, is the one reported
}

void AppendFile::GiveUpAndRaise(RunError error, std::string detail) {
  GiveUp();
  RaiseRunError(error, std::move(detail));
}

}  // namespace velto
