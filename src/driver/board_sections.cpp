#include "driver/board_sections.h"

#include <algorithm>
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

BoardSections::SearchPlace BoardSections::TakePlace(const DirectoryOpener& opener) {
  {
    const std::lock_guard hold(places_mutex_);
    if (!idle_.empty()) {
      auto it = std::find_if(idle_.begin(), idle_.end(),
                             [&opener](const SearchPlace& p) { return p.entered == &opener; });
      if (it == idle_.end()) it = idle_.end() - 1;
      SearchPlace place = std::move(*it);
      idle_.erase(it);
      return place;
    }
  }
  return {platform_.places->MakePlace(), nullptr};
}

void BoardSections::GiveBack(SearchPlace place) {
  const std::lock_guard hold(places_mutex_);
  idle_.push_back(std::move(place));
}

DosResult<OpenFile> BoardSections::Open(DirectoryOpener& opener, std::string_view disk_name) {
  if (platform_.places != nullptr) {
    SearchPlace place = TakePlace(opener);
    FileSystem& fs = place.seams->file_system();
    if (place.entered != &opener) {
      place.entered = nullptr;
      const DosStatus entered = Checked(fs.EnterDirectory(opener.full_));
      if (!entered.ok()) {
        GiveBack(std::move(place));
        return {{}, entered.error, entered.reason};
      }
      place.entered = &opener;
    }
    DosResult<OpenFile> opened = fs.OpenEntry(disk_name);
    GiveBack(std::move(place));
    return opened;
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
  // The places given up: each holds its directory open.
  idle_.clear();
  return lines;
}

}  // namespace velto
