#include "reconcile/append_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "dosservice/run_stop.h"
#include "reconcile/path_rule.h"
#include "reconcile/write_position.h"

namespace velto {

namespace {

constexpr std::size_t kBufferSize = 512;
constexpr const char* kLineEnd = "\r\n";

// Which call of the open failed; only Create File tells a full directory by running out.
enum class OpenStep : std::uint8_t { Open, Create };

// The run-time error of a refused open or create.
std::uint8_t OpenFailureNumber(DosError error, OpenStep step) {
  switch (error) {
    case DosError::PathNotFound:
      return run_error::kPathNotFound;
    case DosError::SharingViolation:
    case DosError::LockViolation:
      return run_error::kPermissionDenied;
    case DosError::CannotMake:
      return run_error::kTooManyFiles;
    case DosError::TooManyOpenFiles:
      return step == OpenStep::Create ? run_error::kTooManyFiles : run_error::kPathFileAccessError;
    default:
      return run_error::kPathFileAccessError;
  }
}

}  // namespace

void AppendFile::Close() {
  if (!IsOpen()) return;
  // Taken out before anything can fail: the stop never comes back to this file, and a failure
  // below releases the handle on its way.
  OpenFile file = std::move(file_);
  const std::string rest = std::exchange(buffer_, {});
  try {
    if (const std::uint8_t failure = WriteLines(file.handle(), rest); failure != 0) {
      RaiseRunError(failure);
    }
    // The block reaches stable storage before the run reports it complete.
    if (target_ == Target::Disk && !file_system_.Commit(file.handle()).ok()) {
      RaiseRunError(run_error::kPathFileAccessError);
    }
  } catch (const RunStop&) {
    SyncQuietly(file.handle());  // a failing close syncs too; the handle goes on the way out
    throw;
  }
  const std::string replaced = ReplacedReport(file.handle());
  if (const DosStatus closed = file.Close(); !closed.ok()) {
    RaiseRunError(RefusalNumber(closed.error));
  }
  if (!replaced.empty()) RaiseRunError(run_error::kPathFileAccessError, replaced);
}

std::string AppendFile::ReplacedReport(FileHandle handle) {
  if (target_ != Target::Disk) return {};
  const DosResult<FileIdentity> open = file_system_.Identify(handle);
  if (!open.ok()) return {};
  if (open.value.links == 0) {
    return typed_path_ +
           ": removed while the run wrote it; the block went to a file with no name left";
  }
  const DosResult<FileIdentity> named = file_system_.IdentifyPath(full_path_);
  if (named.ok() && named.value.SameFile(open.value)) return {};
  file_system_.TakeRefusalReason();  // the look of the name again is no refusal of its own
  const std::string where = file_system_.DescribeOpenFile(handle);
  return typed_path_ + ": replaced while the run wrote it; the block went to " +
         (where.empty() ? std::string("a file of another name") : where);
}

void AppendFile::Open(std::string_view report_path, std::string_view listing_path) {
  if (report_path.empty()) RaiseRunError(run_error::kBadFileNameOrNumber);
  typed_path_ = report_path;
  full_path_ = MakeFullPath(file_system_, report_path);
  file_ = OpenOrCreate(full_path_);
  buffer_.clear();
  const FileHandle handle = file_.handle();
  target_ =
      file_system_.GetDeviceInformation(handle).character_device ? Target::Device : Target::Disk;
  if (target_ == Target::Device) return;
  // The listing the run has just read, under whatever name: nothing may be written into it.
  const DosResult<FileIdentity> identity = file_system_.Identify(handle);
  const DosResult<FileIdentity> listing =
      file_system_.IdentifyPath(MakeFullPath(file_system_, listing_path));
  file_system_.TakeRefusalReason();
  if (identity.ok() && listing.ok() && listing.value.SameFile(identity.value)) {
    GiveUpAndRaise(run_error::kPathFileAccessError,
                   std::string(report_path) + ": refused: the report is the listing");
  }
  // Held until the close, so a second run on the same report cannot write over this block.
  if (const DosStatus locked = file_system_.Lock(handle); !locked.ok()) {
    GiveUpAndRaise(RefusalNumber(locked.error));
  }
  const WriteStart start = FindWritePosition();
  if (!file_system_.Seek(handle, static_cast<std::int64_t>(start.position), SeekOrigin::Start)
           .ok()) {
    GiveUpAndRaise(run_error::kBadRecordNumber);
  }
  written_end_ = start.position;
  // A torn last line (a crash, a file of LF lines) must not run into the header.
  if (start.needs_line_end) buffer_ = kLineEnd;
}

OpenFile AppendFile::OpenOrCreate(const std::string& full_path) {
  DosResult<FileHandle> opened = file_system_.Open(full_path, OpenAccess::ReadWrite);
  if (opened.error == DosError::FileNotFound) {
    const DosResult<FileHandle> created = file_system_.Create(full_path);
    if (!created.ok()) RaiseRunError(OpenFailureNumber(created.error, OpenStep::Create));
    if (!OpenFile(file_system_, created.value).Close().ok()) {
      RaiseRunError(run_error::kPathFileAccessError);
    }
    opened = file_system_.Open(full_path, OpenAccess::ReadWrite);
  }
  if (opened.error == DosError::AccessDenied) {
    // A file that opens for writing only still cannot be appended to: its end is not readable.
    const DosResult<FileHandle> write_only = file_system_.Open(full_path, OpenAccess::Write);
    if (write_only.ok()) {
      OpenFile(file_system_, write_only.value).Close();
      RaiseRunError(run_error::kPathFileAccessError);
    }
    RaiseRunError(OpenFailureNumber(write_only.error, OpenStep::Open));
  }
  if (!opened.ok()) RaiseRunError(OpenFailureNumber(opened.error, OpenStep::Open));
  return OpenFile(file_system_, opened.value);
}

AppendFile::WriteStart AppendFile::FindWritePosition() {
  const FileHandle handle = file_.handle();
  const DosResult<std::uint64_t> end = file_system_.Seek(handle, 0, SeekOrigin::End);
  if (!end.ok()) GiveUpAndRaise(run_error::kBadRecordNumber);
  const std::uint64_t size = end.value;
  size_at_open_ = size;
  old_tail_.clear();
  if (size == 0) return {};
  const std::uint64_t start = WindowStart(size);
  if (!file_system_.Seek(handle, static_cast<std::int64_t>(start), SeekOrigin::Start).ok()) {
    GiveUpAndRaise(run_error::kBadRecordNumber);
  }
  std::array<char, kWritePositionWindow> window{};
  const auto wanted = static_cast<std::size_t>(size - start);
  std::size_t filled = 0;
  while (filled < wanted) {
    const DosResult<std::size_t> read =
        file_system_.Read(handle, std::span<char>(window).subspan(filled, wanted - filled));
    if (!read.ok()) GiveUpAndRaise(RefusalNumber(read.error));
    if (read.value == 0) break;
    filled += read.value;
  }
  const std::string_view read(window.data(), filled);
  const std::uint64_t position = WritePosition(size, read);
  // The old bytes the block goes over, from the Ctrl-Z on: put back if a write on them fails.
  old_tail_at_ = position;
  old_tail_.assign(read.substr(static_cast<std::size_t>(std::min(position - start, filled))));
  return {position, NeedsLineEnd(size, read)};
}

void AppendFile::PutLine(std::string_view text) {
  buffer_ += text;
  buffer_ += kLineEnd;
  // A device gets each line as soon as it is complete; a disk file whole lines, 512 bytes or
  // more at a time, so that a kill never leaves a torn line.
  if (target_ == Target::Device || buffer_.size() >= kBufferSize) WriteOut();
}

void AppendFile::WriteOut() {
  // The lines leave the buffer before they are written: a failure loses them, so nothing
  // written later can stand where they should be.
  const std::string lines = std::exchange(buffer_, {});
  const std::uint8_t failure = WriteLines(file_.handle(), lines);
  if (failure == run_error::kDiskFull) GiveUpAndRaise(failure);
  // A refused write gives its text up; the file stays open for the stop to close.
  if (failure != 0) RaiseRunError(failure);
}

std::uint8_t AppendFile::WriteLines(FileHandle handle, std::string_view lines) {
  std::uint8_t failure = 0;
  try {
    failure = WriteBytes(handle, lines);
  } catch (const RunStop&) {
    CutBack(handle);
    throw;
  }
  if (failure == 0) {
    written_end_ += lines.size();
  } else {
    CutBack(handle);
  }
  return failure;
}

void AppendFile::CutBack(FileHandle handle) {
  if (target_ != Target::Disk) return;  // a device or fifo cannot be cut
  const std::uint64_t end = std::max(written_end_, size_at_open_);
  try {
    file_system_.Truncate(handle, end);
    PutBackOldTail(handle);
    file_system_.Seek(handle, static_cast<std::int64_t>(end), SeekOrigin::Start);
  } catch (const RunStop&) {  // a device failure on top of the failure at hand
  }
}

void AppendFile::PutBackOldTail(FileHandle handle) {
  const std::uint64_t tail_end = old_tail_at_ + old_tail_.size();
  if (written_end_ >= tail_end) return;  // the old bytes lie under whole lines written
  const auto from = static_cast<std::size_t>(written_end_ - old_tail_at_);
  if (!file_system_.Seek(handle, static_cast<std::int64_t>(written_end_), SeekOrigin::Start).ok()) {
    return;
  }
  // Within the old size: the bytes go back where they stood and need no new room.
  file_system_.Write(handle, std::string_view(old_tail_).substr(from));
}

void AppendFile::SyncQuietly(FileHandle handle) {
  if (target_ != Target::Disk) return;
  try {
    file_system_.Commit(handle);
  } catch (const RunStop&) {  // a device failure on top of the failure at hand
  }
}

std::uint8_t AppendFile::WriteBytes(FileHandle handle, std::string_view bytes) {
  if (bytes.empty()) return 0;
  const DosResult<std::size_t> written = file_system_.Write(handle, bytes);
  if (!written.ok()) return RefusalNumber(written.error);
  return written.value < bytes.size() ? run_error::kDiskFull : 0;
}

std::uint8_t AppendFile::RefusalNumber(DosError error) const {
  if (target_ == Target::Device) return run_error::kDeviceIoError;
  return DiskRefusalNumber(error);
}

void AppendFile::GiveUpAndRaise(std::uint8_t number, std::string detail) {
  buffer_.clear();
  OpenFile file = std::exchange(file_, {});
  SyncQuietly(file.handle());
  file.Close();  // its own failure, if any, is the one reported
  RaiseRunError(number, std::move(detail));
}

}  // namespace velto
