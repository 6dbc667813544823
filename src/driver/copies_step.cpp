/*
 * Runs the copy search over the noted files, reports those left out, then turns the groups found
 * into the section's lines.
 */
#include "driver/copies_step.h"

#include "driver/sysop_notes.h"
#include "reconcile/file_sections.h"

namespace velto {

std::vector<std::string> CopiesSection(const std::vector<CopyCandidate>& files,
                                       StatementCheck& check, Console& console,
                                       const std::vector<FileIdentity>& own, std::size_t lanes) {
  // Runs even when the search has nothing to open and so never polls.
  check.Before(Statement::WriteFooter);
  const CopyGroups found = FindCopies(
      files, [&check] { check.Before(Statement::WriteFooter); }, own, lanes);
  for (const LeftOutCopy& left : found.left_out) {
    // The search names a file by its index into this same vector.
    const CopyCandidate& file = files[left.file];
    console.WriteStandardError(CopyLeftOutNote(file.tag, file.Shown(), left.why));
  }
  return CopiesSectionLines(files, found);
}

std::vector<std::string> CopiesStep::Section(const std::optional<FileIdentity>& report) {
  std::vector<FileIdentity> own;
  // With no identity told, the list stays empty and no file is passed over.
  if (report) own.push_back(*report);
  return CopiesSection(files(), check_, console_, own);
}

}  // namespace velto
