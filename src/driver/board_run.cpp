#include "driver/board_run.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "dosservice/run_stop.h"
#include "driver/area_check.h"
#include "driver/board_jobs.h"
#include "driver/directory_walk.h"
#include "driver/listing_lines_step.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "platform/lines_file.h"
#include "reconcile/board_file.h"
#include "reconcile/name_table.h"
#include "reconcile/path_rule.h"

namespace velto {
namespace {

// The most folders above the lines directory looked at for a checked directory.
constexpr int kMostFolderLevels = 256;

// The most bytes a board file may hold: some 10,000 areas of long paths.
constexpr std::size_t kMostBoardBytes = std::size_t{1} << 20;

// The most areas checked at once.
constexpr std::size_t kMostJobs = kMaxJobs;

// The board file's folder, which its relative paths are joined to: of a path typed from a
// root, the folder as typed (so that the areas' paths read as the sysop writes them); else of
// its full path, made in the starting directory, on POSIX as the system writes it (the one
// drive's letter dropped, slashes), so that a relative area reads as an absolute path would.
std::string BoardFolder(FileSystem& fs, const RunPath& board, HostSystem system) {
  const std::string& typed = board.typed();
  const bool rooted = (!typed.empty() && IsDosSeparator(typed[0])) ||
                      (HasDriveColon(typed) && typed.size() > 2 && IsDosSeparator(typed[2]));
  std::string path = rooted ? typed : board.Full(fs);
  if (!rooted && system == HostSystem::Posix && HasDriveColon(path)) {
    path.erase(0, 2);
    std::replace(path.begin(), path.end(), '\\', '/');
  }
  const std::size_t last = path.find_last_of("/\\");
  if (last == std::string::npos) return {};
  // A file in a root keeps the root's separator.
  return path.substr(0, last == 0 || (last == 2 && HasDriveColon(path)) ? last + 1 : last);
}

// The board file's bytes, read whole from its start; one larger than kMostBoardBytes is
// refused with 5, as a board file that breaks its rules.
std::string ReadWhole(File& file, const std::string& typed) {
  std::string text;
  std::array<char, 16384> chunk{};
  for (;;) {
    if (text.size() > kMostBoardBytes) {
      RaiseRunError(RunError::IllegalFunctionCall,
                    FailureText(typed, "board file larger than 1 MiB"));
    }
    const DosResult<std::size_t> read = Checked(file.ReadAt(text.size(), chunk));
    if (!read.ok()) {
      RaiseRunError(RunErrorFor(Operation::DiskFileIo, read.error),
                    RefusalDetail(typed, "board file cannot be read", read.error, read.reason));
    }
    if (read.value == 0) return text;
    text.append(chunk.data(), read.value);
  }
}

// The board file opened under the listing's rules (a stranger's link or a look-alike refused),
// a device or fifo refused too, read whole and taken apart into its areas. A line that breaks
// the board file's rules stops the run with 5 before any area is checked.
std::vector<BoardArea> LoadBoard(FileSystem& fs, const RunPath& board, HostSystem system) {
  const std::string& full = board.Full(fs);
  const DosResult<FileIdentity> kind = Checked(fs.IdentifyPath(full));
  if (kind.ok() && kind.value.character_device) {
    RaiseRunError(RunError::PathFileAccessError,
                  RefusedText(board.typed(), "the board file is not a disk file"));
  }
  DosResult<OpenFile> opened = Checked(fs.OpenListing(full));
  if (!opened.ok()) {
    RaiseRunError(RunErrorFor(Operation::OpenListing, opened.error),
                  RefusalDetail(board.typed(), "board file", opened.error, opened.reason));
  }
  const std::string text = ReadWhole(*opened.value, board.typed());
  Checked(opened.value.Close());
  auto read = ReadBoardFile(text, BoardFolder(fs, board, system), system);
  if (const BoardFault* fault = std::get_if<BoardFault>(&read)) {
    RaiseRunError(RunError::IllegalFunctionCall,
                  board.typed() + ":" + std::to_string(fault->line) + ": " + fault->why);
  }
  return std::move(std::get<std::vector<BoardArea>>(read));
}

// Which file an area's listing leads to now, made full in the starting directory; nullopt
// when it cannot be told (the area's own check then meets why).
std::optional<FileIdentity> ListingFile(FileSystem& fs, const std::string& listing) {
  try {
    const DosResult<FileIdentity> found = Checked(fs.IdentifyPath(MakeFullPath(fs, listing)));
    if (found.ok() && !found.value.character_device) return found.value;
  } catch (const RunStop&) {
  }
  return std::nullopt;
}

// For each area, its listing's shared table when other areas name the same listing (the same
// path, or by identity the same file under another), else null: a listing is read once for
// the tables however many areas name it.
std::vector<SharedListing*> ShareListings(FileSystem& fs, const std::vector<BoardArea>& areas,
                                          PlaceMaker* places,
                                          std::vector<std::unique_ptr<SharedListing>>& owned) {
  struct Listing {
    std::string path;
    std::optional<FileIdentity> file;
    std::size_t areas = 0;
  };
  std::vector<Listing> listings;
  std::vector<std::size_t> of_area;  // each area's listing, in `listings`
  for (const BoardArea& area : areas) {
    const std::optional<FileIdentity> file = ListingFile(fs, area.listing);
    std::size_t at = 0;
    while (at < listings.size() && listings[at].path != area.listing &&
           !(file && listings[at].file && file->SameFile(*listings[at].file))) {
      ++at;
    }
    if (at == listings.size()) listings.push_back({area.listing, file});
    ++listings[at].areas;
    of_area.push_back(at);
  }
  std::vector<SharedListing*> shared(listings.size(), nullptr);
  for (std::size_t at = 0; at < listings.size(); ++at) {
    if (listings[at].areas < 2) continue;
    owned.push_back(std::make_unique<SharedListing>(listings[at].areas, places));
    shared[at] = owned.back().get();
  }
  std::vector<SharedListing*> of_each;
  for (const std::size_t at : of_area) of_each.push_back(shared[at]);
  return of_each;
}

// The areas at once: as the sysop asks, else the processors, at most kMostJobs.
std::size_t JobsFor(unsigned asked) {
  const std::size_t jobs = asked != 0 ? asked : std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(jobs, 1, kMostJobs);
}

// Gives the run's check back its own pause when it goes.
class PauseHolds {
 public:
  PauseHolds(RunCheck& check, BoardControl& control) : check_(check) {
    check_.OnPause([&control](bool held) { control.Hold(held); });
  }
  ~PauseHolds() { check_.OnPause({}); }
  PauseHolds(const PauseHolds&) = delete;
  PauseHolds& operator=(const PauseHolds&) = delete;

 private:
  RunCheck& check_;
};

// A board run's --lines names a directory: standard output is refused before anything is
// opened.
void RefuseLinesToStandardOutput(const RunOptions& options) {
  if (options.lines == "-") {
    RaiseRunError(RunError::IllegalFunctionCall,
                  "option --lines in a board run names a directory, not standard output");
  }
}

// A disk file's identity, else nullopt (a device, or none told).
std::optional<FileIdentity> DiskFile(const DosResult<FileIdentity>& found) {
  if (!found.ok() || found.value.character_device) return std::nullopt;
  return found.value;
}

// Every checked directory that is there now, by identity, with its area, in board order.
std::vector<CheckedDirectory> CheckedDirectories(FileSystem& fs,
                                                 const std::vector<BoardArea>& areas) {
  std::vector<CheckedDirectory> checked;
  for (std::size_t at = 0; at < areas.size(); ++at) {
    for (const std::string& directory : areas[at].directories) {
      const DosResult<std::string> full = MakeDirectoryPath(fs, directory);
      if (!full.ok()) continue;
      const DosResult<FileIdentity> found = Checked(fs.IdentifyPath(full.value));
      if (found.ok()) checked.push_back({found.value, &areas[at], at});
    }
  }
  return checked;
}

// Which areas walk the folder the report lies in: each is begun only when it is next to be
// written, so that the report's own entry line shows the size the blocks before it give it.
std::vector<bool> HoldersOf(FileSystem& fs, const RunPath& report,
                            const std::optional<FileIdentity>& report_file,
                            const std::vector<CheckedDirectory>& checked, std::size_t areas) {
  std::vector<bool> alone(areas, false);
  if (!report_file) return alone;
  const std::string& full = report.Full(fs);
  const std::size_t last = full.find_last_of('\\');
  if (last == std::string::npos) return alone;
  // A file in a root keeps the root's separator.
  const std::string folder = full.substr(0, last == 2 && HasDriveColon(full) ? last + 1 : last);
  const DosResult<FileIdentity> found = Checked(fs.IdentifyPath(folder));
  if (!found.ok()) return alone;
  for (const CheckedDirectory& directory : checked) {
    if (directory.identity.SameFile(found.value)) alone[directory.index] = true;
  }
  return alone;
}

}  // namespace

// Takes the areas' outcomes in the board file's order: their lines on standard error, their
// blocks into the report, their lines into their lines files, their failures into the board
// block.
class OrderedWriter {
 public:
  OrderedWriter(Platform& platform, StatementCheck& check, ReportFile& report,
                BoardSections& sections)
      : platform_(platform), check_(check), report_(report), sections_(sections) {}

  // A break or a signal an area met, or a failure of its lines file, ends the whole run:
  // raised again here. A checked area's files go to the board block's sections.
  void Take(const BoardArea& area, AreaOutcome outcome) {
    WriteNotes(outcome);
    if (outcome.stop) {
      // A break, a signal, or the area's lines file failing.
      if (outcome.stop->kind != StopKind::RunError || outcome.ends_run) throw *outcome.stop;
      platform_.console.WriteStandardError(outcome.stop_line);
      summary_.failed.push_back({area.tag, outcome.stop->error});
      if (status_ == 0) status_ = Number(outcome.stop->error);
      return;
    }
    ++summary_.checked;
    report_.WriteBlocks(outcome.blocks);
    if (outcome.lines) {
      // After its blocks, as a single run writes its lines after its report, in its
      // directory.
      if (!outcome.lines->entries.empty()) {
        ChangeDirectory(platform_.file_system, outcome.lines->directory,
                        outcome.lines->directory_typed, "checked directory");
      }
      ListingLinesStep::AppendHeld(platform_, check_, *outcome.lines);
      undescribed_ += outcome.lines->undescribed;
    }
    sections_.Take(std::move(outcome.sections));
  }
  BoardSummary& summary() { return summary_; }
  int status() const { return status_; }
  // The files without description of the areas checked.
  std::size_t undescribed() const { return undescribed_; }

 private:
  // The area's notes; of its files without description those the run's cap still names, none
  // of a failed area's (its lines are dropped).
  void WriteNotes(const AreaOutcome& outcome) {
    std::size_t undescribed = 0;
    std::size_t next = 0;  // in outcome.undescribed_notes
    for (std::size_t at = 0; at < outcome.notes.size(); ++at) {
      const bool is_undescribed =
          next < outcome.undescribed_notes.size() && outcome.undescribed_notes[next] == at;
      if (is_undescribed) {
        ++next;
        if (outcome.stop || !ListingLinesStep::NamesUndescribed(undescribed_ + undescribed++)) {
          continue;
        }
      }
      platform_.console.WriteStandardError(outcome.notes[at]);
    }
  }

  Platform& platform_;
  StatementCheck& check_;
  ReportFile& report_;
  BoardSections& sections_;
  BoardSummary summary_;
  int status_ = 0;
  std::size_t undescribed_ = 0;
};

int BoardRun::Check(const std::string& board_typed, const std::string& report_typed) {
  RefuseLinesToStandardOutput(options_);
  // The run's start, which --future compares the files' dates with.
  const std::int64_t start = platform_.clock.SecondsNow();
  FileSystem& fs = platform_.file_system;
  const RunPath board(board_typed);
  check_.Before(Statement::OpeningScreen);
  screen_.BoardOpeningScreen(NameAsGiven(board_typed), NameAsGiven(report_typed));
  check_.Before(Statement::OpenListing);
  const std::vector<BoardArea> areas = LoadBoard(fs, board, platform_.system);
  // Made in the starting directory, before any area enters one of its own.
  const RunPath report(report_typed);
  report_.Open(report, board, "board file");
  const std::optional<FileIdentity> report_file = DiskFile(report_.Identity());
  std::vector<std::unique_ptr<SharedListing>> owned;
  const std::vector<SharedListing*> shared = ShareListings(fs, areas, platform_.places, owned);
  const std::vector<CheckedDirectory> checked = CheckedDirectories(fs, areas);
  const std::optional<std::string> lines_dir = LinesDirectory(checked);
  BoardSections sections(platform_, check_, areas);
  const MakeJob job = [&](std::size_t at, Platform place, AreaCheckpoint& check, WaitCheck* wait) {
    AreaJob area_job{areas[at],        place,        check,       wait,     shared[at],
                     options_.missing, report_typed, report_file, &entries_};
    area_job.sections = &sections;
    area_job.area_index = at;
    area_job.duplicates = options_.duplicates;
    area_job.future = options_.future;
    area_job.start = start;
    if (lines_dir) {
      const char* separator = platform_.system == HostSystem::Windows ? "\\" : "/";
      area_job.lines = *lines_dir + separator + areas[at].tag + ".LIN";
    }
    return area_job;
  };
  OrderedWriter writer(platform_, check_, report_, sections);
  CheckAreas(areas, job, writer, HoldersOf(fs, report, report_file, checked, areas.size()));
  // The files without description beyond those named, of every area together.
  if (lines_dir) {
    platform_.console.WriteStandardError(ListingLinesStep::UndescribedRest(writer.undescribed()));
  }
  WriteBoardBlock(writer, sections, NameAsGiven(board_typed), areas.size(), report_file);
  return writer.status();
}

void BoardRun::WriteBoardBlock(OrderedWriter& writer, BoardSections& sections,
                               std::string board_path, std::size_t areas,
                               const std::optional<FileIdentity>& report_file) {
  BoardSummary& summary = writer.summary();
  summary.board_path = std::move(board_path);
  summary.areas = areas;
  report_.WriteBoardBlock(summary, sections.Lines(options_.duplicates, options_.future, report_file,
                                                  JobsFor(options_.jobs)));
}

void BoardRun::CheckAreas(const std::vector<BoardArea>& areas, const MakeJob& job,
                          OrderedWriter& writer, std::vector<bool> alone) {
  // The progress row: the area last begun, the areas done, the files walked.
  const auto progress = [&](std::size_t begun, std::size_t done) {
    const std::size_t at = std::clamp<std::size_t>(begun, 1, areas.size());
    screen_.BoardProgress({at, areas.size(), areas[at - 1].tag, done, entries_.load()});
  };
  if (platform_.places == nullptr) {
    // One after another in the run's own place, its check serving the console.
    for (std::size_t at = 0; at < areas.size(); ++at) {
      AreaCheckpoint check(check_);
      progress(at + 1, at);
      AreaJob area_job = job(at, platform_, check, nullptr);
      area_job.entry_met = [&progress, at] { progress(at + 1, at); };
      writer.Take(areas[at], CheckArea(area_job));
    }
  } else {
    BoardControl control;
    const PauseHolds holds(check_, control);
    const std::size_t jobs = JobsFor(options_.jobs);
    // At most `jobs` areas in memory, the one being written included.
    AreaPool pool(*platform_.places, areas.size(), jobs, jobs, std::move(alone), control,
                  [&](std::size_t at, PlacedSeams& place, AreaCheckpoint& check, WaitCheck& wait) {
                    const Platform placed{place.file_system(), platform_.clock,
                                          platform_.console,   platform_.printer,
                                          place.lines_file(),  place.archives()};
                    return CheckArea(job(at, placed, check, &wait));
                  });
    for (std::size_t at = 0; at < areas.size(); ++at) {
      const auto serve = [&](std::size_t done) {
        progress(pool.Begun(), done);
        check_.Before(Statement::WriteFooter);
      };
      writer.Take(areas[at], pool.Next([&] { serve(at); }));
      // Areas done before their turn come without a wait: the row moves and the console is
      // served all the same.
      serve(at + 1);
    }
  }
  if (!areas.empty()) progress(areas.size(), areas.size());
}

std::optional<std::string> BoardRun::LinesDirectory(const std::vector<CheckedDirectory>& checked) {
  if (!options_.lines) return std::nullopt;
  const std::string dir = platform_.lines_file.Anchor(*options_.lines);
  const DosResult<PlainPlace> place = Checked(platform_.lines_file.Locate(dir));
  if (!place.ok() || !place.value.file) {
    RaiseRunError(RunError::PathNotFound,
                  RefusalDetail(*options_.lines, "lines directory",
                                place.ok() ? DosError::PathNotFound : place.error, place.reason));
  }
  // No area's lines may go into a directory the run walks, or a folder inside one: the
  // directory and each folder above it, up to the root, against every checked directory.
  const std::string up = platform_.system == HostSystem::Windows ? "\\.." : "/..";
  std::optional<FileIdentity> folder = place.value.file;
  std::string path = dir;
  for (int level = 0; folder && level < kMostFolderLevels; ++level) {
    for (const CheckedDirectory& directory : checked) {
      if (!directory.identity.SameFile(*folder)) continue;
      const std::string& tag = directory.area->tag;
      RaiseRunError(
          RunError::PathFileAccessError,
          LinesFileRefusal(*options_.lines,
                           level == 0 ? "it is the checked directory of " + tag
                                      : "it lies inside the checked directory of " + tag));
    }
    path += up;
    const std::optional<FileIdentity> above = Checked(platform_.lines_file.Locate(path)).value.file;
    if (!above || above->SameFile(*folder)) break;  // the root
    folder = above;
  }
  return dir;
}

}  // namespace velto
