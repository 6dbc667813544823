#include "driver/board_sections.h"

#include <iterator>
#include <utility>

#include "dosservice/run_stop.h"
#include "driver/copies_step.h"

namespace velto {

DosResult<OpenFile> DirectoryOpener::OpenCopy(std::string_view disk_name) {
  return sections_.Open(*this, disk_name);
}

BoardSections::BoardSections(Platform& platform, StatementCheck& check,
                             const std::vector<BoardArea>& areas)
    : platform_(platform), check_(check) {
  for (const BoardArea& area : areas) {
    openers_.emplace_back();
    for (std::size_t at = 0; at < area.directories.size(); ++at) {
      openers_.back().push_back(std::make_unique<DirectoryOpener>(*this));
    }
  }
}

void BoardSections::Take(AreaSectionFiles files) {
  files_.copies.insert(files_.copies.end(), std::make_move_iterator(files.copies.begin()),
                       std::make_move_iterator(files.copies.end()));
  files_.future.insert(files_.future.end(), std::make_move_iterator(files.future.begin()),
                       std::make_move_iterator(files.future.end()));
}

DosResult<OpenFile> BoardSections::Open(DirectoryOpener& opener, std::string_view disk_name) {
  if (platform_.places != nullptr) {
    if (!opener.entered_) {
      opener.place_ = platform_.places->MakePlace();
      opener.entered_ = Checked(opener.place_->file_system().EnterDirectory(opener.full_));
    }
    if (!opener.entered_->ok()) return {{}, opener.entered_->error, opener.entered_->reason};
    return opener.place_->file_system().OpenEntry(disk_name);
  }
  FileSystem& fs = platform_.file_system;
  if (current_ != &opener) {
    const DosStatus entered = Checked(fs.EnterDirectory(opener.full_));
    if (!entered.ok()) {
      current_ = nullptr;
      return {{}, entered.error, entered.reason};
    }
    current_ = &opener;
  }
  return fs.OpenEntry(disk_name);
}

std::vector<std::string> BoardSections::Lines(bool duplicates, bool future,
                                              const std::optional<FileIdentity>& report,
                                              std::size_t lanes) {
  std::vector<std::string> lines;
  if (duplicates) {
    std::vector<FileIdentity> own;
    if (report) own.push_back(*report);
    // Without places every directory is entered in the run's own: one at a time.
    lines = CopiesSection(files_.copies, check_, platform_.console, own,
                          platform_.places != nullptr ? lanes : 1);
  }
  if (future) {
    std::vector<std::string> dated = FutureSectionLines(files_.future);
    lines.insert(lines.end(), std::make_move_iterator(dated.begin()),
                 std::make_move_iterator(dated.end()));
  }
  // The places given back: each holds its directory open.
  for (auto& area : openers_) {
    for (auto& opener : area) opener->place_.reset();
  }
  return lines;
}

}  // namespace velto
