#include "driver/stop_line.h"

#include "driver/program_line.h"
#include "platform/dos_names.h"
#include "platform/failure_text.h"

namespace velto {
namespace {

// What the run was working on at `at`.
std::string SubjectOf(Statement at, const CommandPaths& paths) {
  switch (at) {
    case Statement::SplitCommandLine:
      return "command line";
    case Statement::NoteStart:
    case Statement::SelectScanDrive:
    case Statement::RestoreStart:
      return "starting directory";
    case Statement::ChangeToScanPath:
    case Statement::FindFirst:
    case Statement::WorkingIndicator:
    case Statement::EntryName:
    case Statement::EntryDate:
    case Statement::EntryTime:
    case Statement::EntrySize:
    case Statement::Lookup:
    case Statement::FindNext:
      return FailureText(paths.scan, "checked directory");
    case Statement::OpenListing:
    case Statement::ListingEndTest:
    case Statement::ReadItem:
    case Statement::CountItem:
    case Statement::StoreKey:
    case Statement::ReadingIndicator:
    case Statement::CloseListing:
      return paths.listing;
    case Statement::OpeningScreen:
    case Statement::ClosingMessages:
    case Statement::Pause:
    case Statement::FinalClear:
    case Statement::EndRun:
      return "screen";
    case Statement::OpenReport:
    case Statement::WriteHeader:
    case Statement::NothingDone:
    case Statement::EntryLine:
    case Statement::WriteFooter:
    case Statement::CloseReport:
      break;
  }
  return paths.report;
}

}  // namespace

std::string StopLine(const RunStop& stop, Statement at, const CommandPaths& paths) {
  std::string line = stop.detail;
  if (line.empty()) {
    const std::string_view cause =
        stop.cause.empty() ? MessageText(stop.error) : std::string_view(stop.cause);
    line = FailureText(SubjectOf(at, paths), cause);
  }
  // Control characters as "?", as names are shown: no byte of a path can move the cursor.
  return ProgramLine(NameAsSpelled(line));
}

}  // namespace velto
