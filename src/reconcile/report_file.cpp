#include "reconcile/report_file.h"

#include <array>
#include <span>
#include <utility>

#include "dosservice/run_stop.h"
#include "reconcile/path_rule.h"
#include "reconcile/report_fields.h"
#include "reconcile/write_position.h"

namespace velto {

namespace {

constexpr std::size_t kBufferSize = 512;
constexpr const char* kLineEnd = "\r\n";

const std::string kDirectoryLabel = "DOS Directory                  - ";
const std::string kListingLabel = "To RBBS File Directory Listing - ";
const std::string kTitle =
    "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing";
const std::string kRule(80, '-');
const std::string kCompletedLabel = "Report Completed - ";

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

void ReportFile::WriteReportHeader(std::string_view report_path, std::string_view scan_path,
                                   std::string_view listing_path) {
  check_.Before(Statement::OpenReport);
  Open(report_path);
  check_.Before(Statement::WriteHeader);
  PutLine(StampText());
  check_.Before(Statement::WriteHeader);
  PutLine(kDirectoryLabel + std::string(scan_path));
  check_.Before(Statement::WriteHeader);
  PutLine(kListingLabel + std::string(listing_path));
  check_.Before(Statement::WriteHeader);
  PutLine(kTitle);
  check_.Before(Statement::WriteHeader);
  PutLine(kRule);
}

void ReportFile::WriteNothingDone() {
  check_.Before(Statement::NothingDone);
  PutLine("Nothing Done");
}

void ReportFile::WriteEntryLine(const ReportEntry& entry) {
  check_.Before(Statement::EntryLine);
  PutLine(EntryLine(entry));
}

void ReportFile::WriteReportFooter() {
  check_.Before(Statement::WriteFooter);
  PutLine(kRule);
  check_.Before(Statement::WriteFooter);
  PutLine(kCompletedLabel + StampText());
  check_.Before(Statement::WriteFooter);
  PutLine(" ");
  check_.Before(Statement::CloseReport);
  Close();
}

void ReportFile::Close() {
  if (!IsOpen()) return;
  // Taken out before anything can fail: the stop never comes back to this file, and a failure
  // below releases the handle on its way.
  OpenFile file = std::move(file_);
  const std::string rest = std::exchange(buffer_, {});
  if (const std::uint8_t failure = WriteBytes(file.handle(), rest); failure != 0) {
    RaiseRunError(failure);
  }
  // The block reaches stable storage before the run reports it complete.
  if (target_ == Target::Disk && !file_system_.Commit(file.handle()).ok()) {
    RaiseRunError(run_error::kPathFileAccessError);
  }
  if (const DosStatus closed = file.Close(); !closed.ok()) {
    RaiseRunError(RefusalNumber(closed.error));
  }
}

void ReportFile::Open(std::string_view report_path) {
  if (report_path.empty()) RaiseRunError(run_error::kBadFileNameOrNumber);
  const std::string full_path = MakeFullPath(file_system_, report_path);
  file_ = OpenOrCreate(full_path);
  buffer_.clear();
  const FileHandle handle = file_.handle();
  target_ =
      file_system_.GetDeviceInformation(handle).character_device ? Target::Device : Target::Disk;
  if (target_ == Target::Device) return;
  // Held until the close, so a second run on the same report cannot write over this block.
  if (const DosStatus locked = file_system_.Lock(handle); !locked.ok()) {
    GiveUpAndRaise(RefusalNumber(locked.error));
  }
  const std::uint64_t position = FindWritePosition();
  if (!file_system_.Seek(handle, static_cast<std::int64_t>(position), SeekOrigin::Start).ok()) {
    GiveUpAndRaise(run_error::kBadRecordNumber);
  }
}

OpenFile ReportFile::OpenOrCreate(const std::string& full_path) {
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

std::uint64_t ReportFile::FindWritePosition() {
  const FileHandle handle = file_.handle();
  const DosResult<std::uint64_t> end = file_system_.Seek(handle, 0, SeekOrigin::End);
  if (!end.ok()) GiveUpAndRaise(run_error::kBadRecordNumber);
  const std::uint64_t size = end.value;
  if (size == 0) return 0;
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
  return WritePosition(size, std::string_view(window.data(), filled));
}

std::string ReportFile::StampText() {
  const std::string date = CurrentDateText(clock_.GetDate());
  return date + "    " + CurrentTimeText(clock_.GetTime());
}

void ReportFile::PutLine(std::string_view text) {
  buffer_ += text;
  buffer_ += kLineEnd;
  if (target_ == Target::Device) {
    WriteOut(std::exchange(buffer_, {}));
    return;
  }
  if (buffer_.size() < kBufferSize) return;
  // The blocks due leave the buffer before they are written: a failure loses them and the text
  // behind them, so nothing written later can stand where a lost block should be.
  const std::string pending = std::exchange(buffer_, {});
  std::size_t written = 0;
  for (; pending.size() - written >= kBufferSize; written += kBufferSize) {
    WriteOut(std::string_view(pending).substr(written, kBufferSize));
  }
  buffer_ = pending.substr(written);
}

void ReportFile::WriteOut(std::string_view block) {
  const std::uint8_t failure = WriteBytes(file_.handle(), block);
  if (failure == run_error::kDiskFull) GiveUpAndRaise(failure);
  // A refused write gives its text up; the file stays open for the stop to close.
  if (failure != 0) RaiseRunError(failure);
}

std::uint8_t ReportFile::WriteBytes(FileHandle handle, std::string_view bytes) {
  if (bytes.empty()) return 0;
  const DosResult<std::size_t> written = file_system_.Write(handle, bytes);
  if (!written.ok()) return RefusalNumber(written.error);
  return written.value < bytes.size() ? run_error::kDiskFull : 0;
}

std::uint8_t ReportFile::RefusalNumber(DosError error) const {
  if (target_ == Target::Device) return run_error::kDeviceIoError;
  return DiskRefusalNumber(error);
}

void ReportFile::GiveUpAndRaise(std::uint8_t number) {
  buffer_.clear();
  std::exchange(file_, {}).Close();  // its own failure, if any, is the one reported
  RaiseRunError(number);
}

}  // namespace velto
