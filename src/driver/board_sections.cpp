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

namespace {

// The places the search keeps entered in a directory while no lane uses them: entering one
// walks its whole path, which the byte compares, going from directory to directory, would
// otherwise pay again and again; each holds two descriptors.
constexpr std::size_t kKeptPlaces = 256;

}  // namespace

BoardSections::SearchPlace BoardSections::TakePlace(const DirectoryOpener& opener) {
  {
    const std::lock_guard hold(places_mutex_);
    auto it = std::find_if(idle_.begin(), idle_.end(),
                           [&opener](const SearchPlace& p) { return p.entered == &opener; });
    // Else the one used least lately, when as many as are kept wait.
    if (it == idle_.end() && idle_.size() >= kKeptPlaces) it = idle_.begin();
    if (it != idle_.end()) {
      SearchPlace place = std::move(*it);
      idle_.erase(it);
      return place;
    }
  }
  return {platform_.places->MakePlace(), nullptr};
}

bool BoardSections::GiveUpIdlePlaces() {
  const std::lock_guard hold(places_mutex_);
  const bool any = !idle_.empty();
  idle_.clear();
  return any;
}

void BoardSections::GiveBack(SearchPlace place) {
  const std::lock_guard hold(places_mutex_);
  idle_.push_back(std::move(place));
}

DosResult<OpenFile> BoardSections::OpenInPlace(DirectoryOpener& opener,
                                               std::string_view disk_name) {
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

DosResult<OpenFile> BoardSections::Open(DirectoryOpener& opener, std::string_view disk_name) {
  if (platform_.places != nullptr) {
    DosResult<OpenFile> opened = OpenInPlace(opener, disk_name);
    // Descriptors run short (a low ulimit -n): the places kept are given up, and once more.
    if (opened.error == DosError::TooManyOpenFiles && GiveUpIdlePlaces()) {
      opened = OpenInPlace(opener, disk_name);
    }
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
