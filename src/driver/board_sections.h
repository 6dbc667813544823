#pragma once
// The --duplicates and --future sections of a board run's block: every checked area's files
// gathered in the board file's order, the copy search over all of them, each directory's files
// opened in it (in one of the places the search keeps, a bounded few, when the run has places), and
// the sections' lines with each area's tag in front.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dosservice/statement.h"
#include "platform/platform.h"
#include "reconcile/board_file.h"
#include "reconcile/copy_search.h"
#include "reconcile/file_sections.h"

namespace velto {

class BoardSections;

// The road to the files of one directory of one area, told its full path by the area's walk
// and entered when the board block's search opens its files.
class DirectoryOpener : public CopyOpener {
 public:
  explicit DirectoryOpener(BoardSections& sections) : sections_(sections) {}
  // The directory's full path, once the area's walk has made it (on the area's thread, before
  // the board block reads it).
  void SetFullPath(std::string full) { full_ = std::move(full); }
  DosResult<OpenFile> OpenCopy(std::string_view disk_name) override;

 private:
  friend class BoardSections;
  BoardSections& sections_;
  std::string full_;
};

// What an area gives the board block: its files for each section asked.
struct AreaSectionFiles {
  std::vector<CopyCandidate> copies;
  std::vector<FutureFile> future;
};

class BoardSections {
 public:
  BoardSections(Platform& platform, StatementCheck& check, const std::vector<BoardArea>& areas);
  BoardSections(const BoardSections&) = delete;
  BoardSections& operator=(const BoardSections&) = delete;

  // The opener of directory `directory` of area `area`: one for each, made at the start, so
  // that areas on several threads each take their own.
  DirectoryOpener& OpenerOf(std::size_t area, std::size_t directory) {
    return *openers_[area][directory];
  }
  // A checked area's files, taken in the board file's order.
  void Take(AreaSectionFiles files);
  // The sections' lines for the board block: the copies (when `duplicates`) of every file
  // taken, `report` passed over, a line on standard error for each file left out, the heads of
  // `lanes` directories read at once where each has a place of its own; then the files dated in
  // the future (when `future`).
  std::vector<std::string> Lines(bool duplicates, bool future,
                                 const std::optional<FileIdentity>& report, std::size_t lanes);

 private:
  friend class DirectoryOpener;
  // A place of the search and the directory it was last made to enter.
  struct SearchPlace {
    std::unique_ptr<PlacedSeams> seams;
    const DirectoryOpener* entered = nullptr;
  };

  // The file of `disk_name` in `opener`'s directory: in a place of the search's, or in the
  // run's place, either entering it when another directory was the last it entered.
  DosResult<OpenFile> Open(DirectoryOpener& opener, std::string_view disk_name);
  // The file in a place of the search's, entering the directory when the place was in another.
  DosResult<OpenFile> OpenInPlace(DirectoryOpener& opener, std::string_view disk_name);
  // A place no lane uses now, best one in `opener`'s directory, else, when a few are kept
  // already, the one used least lately, else a new one: never more than those kept and one
  // per lane (each holds a directory open).
  SearchPlace TakePlace(const DirectoryOpener& opener);
  void GiveBack(SearchPlace place);
  // Gives up the places no lane uses; false when there were none.
  bool GiveUpIdlePlaces();

  Platform& platform_;
  StatementCheck& check_;
  std::vector<std::vector<std::unique_ptr<DirectoryOpener>>> openers_;
  std::mutex places_mutex_;
  std::vector<SearchPlace> idle_;             // with places: the search's, none in use
  const DirectoryOpener* current_ = nullptr;  // without places: the directory the run is in
  AreaSectionFiles files_;
};

}  // namespace velto
