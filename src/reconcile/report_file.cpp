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
const std::string kBoardLabel = "Board Areas                    - ";
const std::string kCheckedLabel = "Areas Checked                  - ";
const std::string kFailedTitle = "The Following Areas Could Not Be Checked";
// A failed area's tag is padded to this many columns before its error.
constexpr std::size_t kTagColumns = 16;

// A failed area's line: its tag padded, the error's message and its number.
std::string FailedAreaLine(const FailedArea& area) {
  std::string line = area.tag;
  if (line.size() < kTagColumns) line.resize(kTagColumns, ' ');
  line += MessageText(area.error);
  line += " (" + std::to_string(Number(area.error)) + ")";
  return line;
}

}  // namespace

DosStatus RefusalOfReportAs(FileSystem& fs, const FileIdentity& report,
                            std::string_view report_typed, const std::string& read_full,
                            std::string_view read) {
  const DosResult<FileIdentity> found = Checked(fs.IdentifyPath(read_full));
  if (found.ok() && found.value.SameFile(report)) {
    return {DosError::AccessDenied,
            RefusedText(report_typed, "the report is the " + std::string(read))};
  }
  return {};
}

void ReportFile::Open(const RunPath& report, const RunPath& listing, std::string_view read) {
  check_.Before(Statement::OpenReport);
  FileSystem& fs = file_system_;
  // The file the run has just read, under whatever name: nothing may be written into it.
  file_.Open(report, [&fs, &report, &listing, read](const FileIdentity& opened) {
    return RefusalOfReportAs(fs, opened, report.typed(), listing.Full(fs), read);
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
  for (const std::string& line : FooterLines(section)) {
    check_.Before(Statement::WriteFooter);
    file_.PutLine(line);
  }
  check_.Before(Statement::CloseReport);
  file_.Close();
}

std::vector<std::string> ReportFile::FooterLines(const std::vector<std::string>& section) {
  std::vector<std::string> lines = {kReportRule};
  lines.insert(lines.end(), section.begin(), section.end());
  lines.push_back(kCompletedLabel + StampText());
  lines.emplace_back(" ");
  return lines;
}

void ReportFile::WriteBlocks(std::string_view blocks) {
  check_.Before(Statement::WriteFooter);
  file_.PutBlock(blocks);
}

void ReportFile::WriteBoardBlock(const BoardSummary& summary,
                                 const std::vector<std::string>& sections) {
  check_.Before(Statement::WriteFooter);
  std::vector<std::string> lines = {
      StampText(), kBoardLabel + summary.board_path,
      kCheckedLabel + std::to_string(summary.checked) + " of " + std::to_string(summary.areas),
      kFailedTitle, kReportRule};
  for (const FailedArea& area : summary.failed) lines.push_back(FailedAreaLine(area));
  if (summary.failed.empty()) lines.emplace_back("Nothing Failed");
  check_.Before(Statement::WriteFooter);
  const std::vector<std::string> footer = FooterLines(sections);
  lines.insert(lines.end(), footer.begin(), footer.end());
  // Whole or not at all, as every area's blocks.
  std::string block;
  for (const std::string& line : lines) block += line + "\r\n";
  file_.PutBlock(block);
  check_.Before(Statement::CloseReport);
  file_.Close();
}

std::string ReportFile::StampText() {
  const LocalMoment now = clock_.LocalNow();
  return CurrentDateText(now.date) + "    " + CurrentTimeText(now.time);
}

}  // namespace velto
