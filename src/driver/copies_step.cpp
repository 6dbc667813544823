#include "driver/copies_step.h"

#include "driver/sysop_notes.h"
#include "reconcile/file_sections.h"

namespace velto {

void CopiesStep::Note(std::string_view shown, std::string_view disk_name, std::uint64_t size,
                      const std::optional<FileIdentity>& walked) {
  files_.push_back({std::nullopt, std::string(shown), std::string(disk_name), size, this, walked});
}

std::vector<std::string> CopiesStep::Section(const std::optional<FileIdentity>& report) {
  check_.Before(Statement::WriteFooter);
  std::vector<FileIdentity> own;
  if (report) own.push_back(*report);
  const CopyGroups found = FindCopies(
      files_, [this] { check_.Before(Statement::WriteFooter); }, own);
  for (const LeftOutCopy& left : found.left_out) {
    const CopyCandidate& file = files_[left.file];
    console_.WriteStandardError(CopyLeftOutNote(file.tag, file.shown, left.why));
  }
  return CopiesSectionLines(files_, found);
}

}  // namespace velto
