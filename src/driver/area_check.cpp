#include "driver/area_check.h"

#include <new>
#include <utility>

#include "driver/command_tail.h"
#include "driver/copies_step.h"
#include "driver/directory_walk.h"
#include "driver/future_step.h"
#include "driver/listing_lines_step.h"
#include "driver/missing_step.h"
#include "driver/program_line.h"
#include "driver/stop_line.h"
#include "platform/dos_names.h"
#include "platform/failure_text.h"
#include "reconcile/report_file.h"

namespace velto {
namespace {

// The walk's entries counted for the progress row, its notes kept with the area's tag.
class KeptWalk : public WalkOutput {
 public:
  KeptWalk(std::string_view tag, AreaOutcome& outcome, const AreaJob& job)
      : tag_(tag), outcome_(outcome), entries_(job.entries), entry_met_(job.entry_met) {}
  void EntryMet() override {
    if (entries_ != nullptr) entries_->fetch_add(1, std::memory_order_relaxed);
    if (entry_met_) entry_met_();
  }
  void Note(std::string line) override { outcome_.notes.push_back(TaggedLine(tag_, line)); }

 private:
  std::string_view tag_;
  AreaOutcome& outcome_;
  std::atomic<std::uint64_t>* entries_;
  const std::function<void()>& entry_met_;
};

// A listing that is the report's own file is refused: the area's blocks would be read back.
void RefuseTheReport(const AreaJob& job, const RunPath& listing) {
  if (!job.report) return;
  FileSystem& fs = job.platform.file_system;
  if (DosStatus refused =
          RefusalOfReportAs(fs, *job.report, job.report_typed, listing.Full(fs), "listing");
      !refused.ok()) {
    RaiseRunError(RunError::PathFileAccessError, std::move(refused.reason));
  }
}

// The steps of the area's options, each made only with its option.
struct AreaSteps {
  AreaSteps(const AreaJob& job, AreaOutcome& outcome, WalkOutput& output) : platform(job.platform) {
    if (job.missing) missing.emplace(job.platform.file_system, job.check);
    if (job.duplicates) copies.emplace(&job.area.tag);
    if (job.future) future.emplace(job.start, &job.area.tag);
    if (!job.lines) return;
    lines.emplace(platform, job.check, RunPath(*job.lines, *job.lines));
    lines->TellThrough({[&output](std::string line) { output.Note(std::move(line)); },
                        [&outcome, &job](const std::string& line) {
                          outcome.undescribed_notes.push_back(outcome.notes.size());
                          outcome.notes.push_back(TaggedLine(job.area.tag, line));
                        }});
  }
  WalkSteps Walk() {
    return {missing ? &*missing : nullptr, lines ? &*lines : nullptr, copies ? &*copies : nullptr,
            future ? &*future : nullptr};
  }

  Platform platform;  // the lines step's, the area's place
  std::optional<MissingStep> missing;
  std::optional<CopyNotes> copies;
  std::optional<FutureStep> future;
  std::optional<ListingLinesStep> lines;
};

// A failure of the area's lines file ends the whole run, as the lines file's does.
void OfLines(AreaOutcome& outcome, const std::function<void()>& step) {
  try {
    step();
  } catch (const RunStop&) {
    outcome.ends_run = true;
    throw;
  }
}

// The listing's table, once the area's first directory is entered, as a single run reads it:
// the shared table, else loaded into `own`; then the lines file's refusals.
const NameTable& LoadListing(const AreaJob& job, AreaSteps& steps, AreaOutcome& outcome,
                             NameTable& own) {
  const RunPath listing(job.area.listing);
  const NameTable* names = &own;
  if (job.shared != nullptr) {
    names = &job.shared->Load(job.platform.file_system, job.check, job.wait, listing);
  } else {
    LoadNameTable(job.platform.file_system, job.check, listing, own, {});
  }
  RefuseTheReport(job, listing);
  if (steps.lines) {
    OfLines(outcome, [&] { steps.lines->Open(listing, RunPath(job.report_typed), job.report); });
  }
  return *names;
}

// The area's blocks, one per directory, into `report`; its lines made and held for its turn.
void CheckDirectories(const AreaJob& job, ReportFile& report, AreaOutcome& outcome,
                      WalkOutput& output, CommandPaths& paths) {
  AreaSteps steps(job, outcome, output);
  DirectoryWalk walk(job.platform.file_system, job.check, report, output, steps.Walk());
  NameTable own;
  const NameTable* names = nullptr;
  std::string walk_full;  // the directory entered last
  for (std::size_t at = 0; at < job.area.directories.size(); ++at) {
    paths.scan = job.area.directories[at];
    RunDirectory scan{paths.scan, {}};
    job.check.Before(Statement::ChangeToScanPath);
    walk.Enter(scan);
    walk_full = scan.full;
    if (steps.copies) {
      DirectoryOpener& opener = job.sections->OpenerOf(job.area_index, at);
      opener.SetFullPath(scan.full);
      steps.copies->UseOpener(opener);
    }
    if (at == 0) names = &LoadListing(job, steps, outcome, own);
    report.WriteHeader(NameAsGiven(paths.scan), NameAsGiven(paths.listing));
    walk.Walk(paths.scan, *names);
    const bool last = at + 1 == job.area.directories.size();
    report.WriteReportFooter(steps.missing && last
                                 ? steps.missing->Section(RunPath(job.area.listing))
                                 : std::vector<std::string>{});
    // Made while the names noted are the current directory's: its archives are read here.
    if (steps.lines)
      OfLines(outcome, [&] { last ? steps.lines->Write() : steps.lines->WriteNoted(); });
  }
  if (steps.copies) outcome.sections.copies = steps.copies->TakeFiles();
  if (steps.future) outcome.sections.future = steps.future->TakeFiles();
  if (steps.lines) {
    outcome.lines = steps.lines->TakeHeld();
    outcome.lines->directory = walk_full;
    outcome.lines->directory_typed = paths.scan;
  }
}

}  // namespace

const NameTable& SharedListing::Load(FileSystem& file_system, AreaCheckpoint& check,
                                     WaitCheck* wait, const RunPath& listing) {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (!loaded_) {
    loaded_ = true;
    if (places_ != nullptr) place_ = places_->MakePlace();
    FileSystem& fs = place_ ? place_->file_system() : file_system;
    if (place_) fs.SetWaitCheck(wait);
    table_ = std::make_unique<NameTable>();
    try {
      LoadNameTable(fs, check, listing, *table_, {});
      // Placed now: the lookups of several threads only read it.
      table_->PlaceIndex();
    } catch (const RunStop& stop) {
      stop_ = stop;
      stop_at_ = check.Current();
    }
    if (place_) fs.SetWaitCheck(nullptr);
  }
  if (stop_) {
    check.Note(stop_at_);
    throw *stop_;
  }
  return *table_;
}

void SharedListing::Release() {
  if (left_.fetch_sub(1) != 1) return;
  const std::lock_guard<std::mutex> hold(mutex_);
  table_.reset();
  place_.reset();
}

AreaOutcome CheckArea(const AreaJob& job) {
  AreaOutcome outcome;
  KeptWalk output(job.area.tag, outcome, job);
  ReportFile report(job.platform.file_system, job.platform.clock, job.check);
  report.HoldInMemory();
  CommandPaths paths{job.area.listing, {}, job.report_typed};
  try {
    CheckDirectories(job, report, outcome, output, paths);
    outcome.blocks = report.TakeBlocks();
  } catch (const RunStop& stop) {
    outcome.stop = stop;
  } catch (const std::bad_alloc&) {
    // Memory ran out in this area: a run-time error of its own, as in a single run.
    outcome.stop =
        RunStop{StopKind::RunError, RunError::OutOfMemory, 0, {}, "out of memory (see ulimit -v)"};
  }
  if (job.shared != nullptr) job.shared->Release();
  if (outcome.stop && outcome.stop->kind == StopKind::RunError) {
    outcome.stop_line =
        TaggedLine(job.area.tag, StopLine(*outcome.stop, job.check.Current(), paths));
  }
  return outcome;
}

}  // namespace velto
