#include "driver/directory_walk.h"

#include <cstdint>
#include <utility>

#include "dosservice/run_stop.h"
#include "driver/copies_step.h"
#include "driver/future_step.h"
#include "driver/listing_lines_step.h"
#include "driver/missing_step.h"
#include "driver/sysop_notes.h"
#include "reconcile/name_table.h"
#include "reconcile/path_rule.h"
#include "reconcile/report_fields.h"
#include "reconcile/report_file.h"

namespace velto {
namespace {

// The find services end a walk with 2 (file not found) or 18 (no more files). Any other
// answer is a directory gone since it was entered or one the system refuses to read (on POSIX
// one that may be entered but not listed): neither may pass for an empty one.
void RaiseIfRefused(const DosStatus& search, std::string_view scan_typed) {
  switch (search.error) {
    case DosError::None:
    case DosError::FileNotFound:
    case DosError::NoMoreFiles:
      return;
    default:
      RaiseRunError(RunErrorFor(Operation::Walk, search.error),
                    RefusalDetail(scan_typed, "checked directory cannot be read", search.error,
                                  search.reason));
  }
}

// The line and stop of a directory change refused with `status`.
[[noreturn]] void RaiseDirectoryRefusal(const DosStatus& status, std::string_view shown,
                                        std::string_view what) {
  // Any refusal but a denied access is a directory not there.
  const DosError error = status.error == DosError::AccessDenied || !status.reason.empty()
                             ? status.error
                             : DosError::PathNotFound;
  RaiseRunError(
      RunErrorFor(Operation::ChangeDirectory, status.error),
      RefusalDetail(shown.empty() ? std::string_view("\"\"") : shown, what, error, status.reason));
}

}  // namespace

void ChangeDirectory(FileSystem& file_system, std::string_view full, std::string_view shown,
                     std::string_view what) {
  const DosStatus status = Checked(file_system.EnterDirectory(full));
  if (!status.ok()) RaiseDirectoryRefusal(status, shown, what);
}

void DirectoryWalk::Enter(RunDirectory& scan) {
  DosResult<std::string> full = MakeDirectoryPath(fs_, scan.typed);
  if (!full.ok()) RaiseDirectoryRefusal({full.error}, scan.typed, "checked directory");
  scan.full = std::move(full.value);
  ChangeDirectory(fs_, scan.full, scan.typed, "checked directory");
}

void DirectoryWalk::Walk(std::string_view scan_typed, const NameTable& names) {
  names_ = &names;
  Step(Statement::FindFirst);
  DosStatus found = Settle(search_.FindFirstEntry());
  RaiseIfRefused(found, scan_typed);
  if (!found.ok()) {
    Step(Statement::NothingDone);
    report_.WriteNothingDone();
    if (names.NamingItems() > 0) {
      output_.Note(EmptyDirectoryNote(scan_typed, names.NamingItems()));
    }
    return;
  }
  do {
    ProcessEntry();
    Step(Statement::FindNext);
    found = Settle(search_.FindNextEntry());
    RaiseIfRefused(found, scan_typed);
  } while (found.ok());
}

// Part of the search's step: the entry found is looked up, and its status read where its
// line or --missing needs them (a listed file needs no status: its line is never written); an
// entry gone since the directory was read is passed over.
DosStatus DirectoryWalk::Settle(DosStatus found) {
  for (; found.ok(); found = search_.FindNextEntry()) {
    listed_ = IsNameListed(*names_, search_.GetEntryName(), search_.GetEntrySpelling());
    if (listed_ && missing_ == nullptr && copies_ == nullptr && future_ == nullptr) return found;
    const DosStatus read = search_.ReadEntryStatus();
    if (read.error != DosError::FileNotFound) return read;
  }
  return found;
}

// Every entry goes through all of this, listed or not; only the report line depends on the
// lookup.
void DirectoryWalk::ProcessEntry() {
  Step(Statement::WorkingIndicator);
  output_.EntryMet();
  Step(Statement::EntryName);
  const std::string_view name = search_.GetEntryName();
  // The date and time are unpacked for the report line alone, when one is written.
  Step(Statement::EntryDate);
  Step(Statement::EntryTime);
  Step(Statement::EntrySize);
  const std::uint64_t size = search_.GetEntrySize();
  // The lookup was made as the entry was found (Settle): its answer stands.
  Step(Statement::Lookup);
  const std::string_view spelled = search_.GetEntrySpelling();
  const std::optional<std::uint32_t> link_owner = search_.GetUnfollowedLinkOwner();
  if (missing_) missing_->Note(name, spelled, size, link_owner ? WalkedAs::Link : WalkedAs::File);
  if (copies_ || future_) NoteContent(link_owner.has_value());
  Step(Statement::EntryLine);
  if (link_owner) {
    // Listed or not: its line would offer what the stranger chose to callers, and a listed
    // name may be one he put in an upload's place. The sysop looks at it first. A listed
    // entry is known for a link by the directory read's type, whose status the walk reads
    // anyway; a listed regular file costs nothing more.
    output_.Note(UnfollowedLinkNote(search_.GetEntryDiskName(), *link_owner));
  }
  if (listed_) return;
  const EntryDate date = search_.GetEntryDate();
  std::string shown;  // a look-alike's name as the line shows it
  report_.WriteEntryLine({ReportName(name, spelled, shown), size, date, search_.GetEntryTime()});
  if (!link_owner && lines_) {
    lines_->Note(search_.GetEntryDiskName(), size, date, search_.GetEntryIdentity());
  }
}

void DirectoryWalk::NoteContent(bool unfollowed_link) {
  std::string shown;
  const ReportEntry entry{ReportName(search_.GetEntryName(), search_.GetEntrySpelling(), shown),
                          search_.GetEntrySize(), search_.GetEntryDate(), search_.GetEntryTime()};
  // A stranger's link is never opened.
  if (copies_ && !unfollowed_link) {
    copies_->Note(entry.name, search_.GetEntryDiskName(), entry.size, search_.GetEntryIdentity());
  }
  if (future_) future_->Note(search_.GetEntryModifiedSeconds(), entry);
}

}  // namespace velto
