#include "reconcile/report_file.h"

#include "dosservice/run_stop.h"
#include "platform/failure_text.h"
#include "reconcile/path_rule.h"
#include "reconcile/report_fields.h"

namespace velto {

namespace {

const std::string kDirectoryLabel = "DOS Directory                  - ";
const std::string kListingLabel = "To RBBS File Directory Listing - ";
const std::string kTitle =
    "The Following Files Found In The Dos Directory But Not In RBBS Directory Listing";
const std::string kCompletedLabel = "Report Completed - ";

}  // namespace

void ReportFile::Open(const RunPath& report, const RunPath& listing) {
  check_.Before(Statement::OpenReport);
  FileSystem& fs = file_system_;
  // The listing the run has just read, under whatever name: nothing may be written into it.
  file_.Open(report, [&fs, &report, &listing](const FileIdentity& opened) -> DosStatus {
    const DosResult<FileIdentity> read = Checked(fs.IdentifyPath(listing.Full(fs)));
    if (read.ok() && read.value.SameFile(opened)) {
      return {DosError::AccessDenied, RefusedText(report.typed(), "the report is the listing")};
    }
    return {};
  });
}

void ReportFile::WriteHeader(std::string_view scan_path, std::string_view listing_path) {
  check_.Before(Statement::WriteHeader);
  file_.PutLine(StampText());
  check_.Before(Statement::WriteHeader);
  file_.PutLine(kDirectoryLabel + std::string(scan_path));
  check_.Before(Statement::WriteHeader);
  file_.PutLine(kListingLabel + std::string(listing_path));
  check_.Before(Statement::WriteHeader);
  file_.PutLine(kTitle);
  check_.Before(Statement::WriteHeader);
  file_.PutLine(kReportRule);
}

void ReportFile::WriteNothingDone() {
  check_.Before(Statement::NothingDone);
  file_.PutLine("Nothing Done");
}

void ReportFile::WriteEntryLine(const ReportEntry& entry) {
  check_.Before(Statement::EntryLine);
  file_.EndLine(PutEntryLine(entry, file_.LineRoom(EntryLineRoom(entry))));
}

void ReportFile::WriteReportFooter(const std::vector<std::string>& section) {
  check_.Before(Statement::WriteFooter);
  file_.PutLine(kReportRule);
  for (const std::string& line : section) {
    check_.Before(Statement::WriteFooter);
    file_.PutLine(line);
  }
  check_.Before(Statement::WriteFooter);
  file_.PutLine(kCompletedLabel + StampText());
  check_.Before(Statement::WriteFooter);
  file_.PutLine(" ");
  check_.Before(Statement::CloseReport);
  file_.Close();
}

std::string ReportFile::StampText() {
  const std::string date = CurrentDateText(clock_.GetDate());
  return date + "    " + CurrentTimeText(clock_.GetTime());
}

}  // namespace velto
