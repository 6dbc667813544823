#include "driver/listing_lines_step.h"

#include <array>
#include <optional>

#include "dosservice/run_stop.h"
#include "driver/program_line.h"
#include "driver/sysop_notes.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "reconcile/listing_lines.h"
#include "reconcile/path_rule.h"

namespace velto {
namespace {

// How far into the listing its first line end is looked for.
constexpr std::size_t kLineEndSearch = 64 * 1024;

// The lines file as the append-only file knows it: a path of this system.
constexpr AppendRole kLinesRole{AppendRole::Path::System, "lines file", "the lines"};

// A disk file's identity, else nullopt.
std::optional<FileIdentity> DiskFile(const DosResult<FileIdentity>& found) {
  if (!found.ok() || found.value.character_device) return std::nullopt;
  return found.value;
}

bool Same(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
  return a && b && a->SameFile(*b);
}

// The listing's first bytes (by its full path), up to its first line end and one byte more.
std::string FirstLineOf(FileSystem& fs, const std::string& listing_full) {
  std::string bytes;
  DosResult<OpenFile> opened = Checked(fs.OpenListing(listing_full));
  if (!opened.ok()) return bytes;
  OpenFile file = std::move(opened.value);
  std::array<char, 4096> buffer{};
  while (bytes.size() < kLineEndSearch) {
    const DosResult<std::size_t> got = Checked(file->ReadAt(bytes.size(), buffer));
    if (!got.ok() || got.value == 0) break;
    bytes.append(buffer.data(), got.value);
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos && end + 1 < bytes.size()) break;
  }
  Checked(file.Close());
  return bytes;
}

}  // namespace

ListingLinesStep::ListingLinesStep(Platform& platform, StatementCheck& check, const RunPath& path)
    : platform_(platform),
      check_(check),
      path_(path.Full(platform.file_system)),
      file_(platform.file_system, kLinesRole) {
  file_.IdentifyPathBy([this](std::string_view path) -> DosResult<FileIdentity> {
    const DosResult<PlainPlace> located = platform_.lines_file.Locate(path);
    if (!located.ok()) return {{}, located.error};
    if (!located.value.file) return {{}, DosError::FileNotFound};
    return {*located.value.file, DosError::None};
  });
}

void ListingLinesStep::Open(const RunPath& listing, const RunPath& report_path,
                            ReportFile& report) {
  Open(listing, report_path, DiskFile(report.Identity()));
}

void ListingLinesStep::Open(const RunPath& listing, const RunPath& report_path,
                            const std::optional<FileIdentity>& report) {
  FileSystem& fs = platform_.file_system;
  listing_ = DiskFile(Checked(fs.IdentifyPath(listing.Full(fs))));
  report_ = report;
  // Judged by name before the open, so that a file that is the listing or the report is
  // refused as that, whatever its folder; by the open file again once open.
  if (const std::optional<int> descriptor = DescriptorOfLines(path_)) {
    // "-": standard output is the lines', the screen's bytes go to standard error, and a
    // report written to descriptor 1 would go there too.
    if (NamedDescriptor(report_path.Full(fs)) == *descriptor) Refuse("it is the report");
  } else {
    RefuseByName();
  }
  line_end_ = ListingLineEnd(FirstLineOf(fs, listing.Full(fs)));
  if (telling_.tell) {
    ReadHeldNames();
    return;
  }
  file_.Open(
      path_, [this](const FileIdentity& opened) { return Judge(opened); }, line_end_);
  lines_ = DiskFile(file_.Identity());
  held_ = NamesWithLines(file_.ReadBack());
}

void ListingLinesStep::RefuseByName() {
  if (const std::optional<FileIdentity> named =
          Checked(platform_.lines_file.Locate(path_)).value.file) {
    if (DosStatus refused = Judge(*named); !refused.ok()) {
      RaiseRunError(RunError::PathFileAccessError, std::move(refused.reason));
    }
  }
}

void ListingLinesStep::ReadHeldNames() {
  // Opened only to be read: a missing file stays missing until the area's turn brings it a
  // line.
  if (!Checked(platform_.lines_file.Locate(path_)).value.file) return;
  file_.Open(
      path_, [this](const FileIdentity& opened) { return Judge(opened); }, line_end_);
  lines_ = DiskFile(file_.Identity());
  held_ = NamesWithLines(file_.ReadBack());
  file_.Close();
}

HeldLines ListingLinesStep::TakeHeld() {
  return {path_, line_end_, listing_, report_, std::move(held_lines_), undescribed_, {}, {}};
}

void ListingLinesStep::AppendHeld(Platform& platform, StatementCheck& check,
                                  const HeldLines& held) {
  if (held.entries.empty()) return;
  ListingLinesStep step(platform, check, RunPath(held.path, held.path));
  step.listing_ = held.listing;
  step.report_ = held.report;
  step.line_end_ = held.line_end;
  step.RefuseByName();
  step.file_.Open(
      step.path_, [&step](const FileIdentity& opened) { return step.Judge(opened); },
      step.line_end_);
  for (const std::string& lines : held.entries) step.file_.PutLine(lines);
  step.file_.Close();
}

DosStatus ListingLinesStep::Judge(const FileIdentity& file) const {
  if (Same(file, listing_))
    return {DosError::AccessDenied, LinesFileRefusal(path_, "it is the listing")};
  if (Same(file, report_))
    return {DosError::AccessDenied, LinesFileRefusal(path_, "it is the report")};
  return {};
}

void ListingLinesStep::Note(std::string_view disk_name, std::uint64_t size, EntryDate date,
                            const std::optional<FileIdentity>& identity) {
  noted_.push_back({std::string(disk_name), size, date, identity});
}

bool ListingLinesStep::IsRunFile(const Noted& noted) {
  if (!listing_ && !report_ && !lines_) return false;
  // The walk's status of the entry, not a second look by name that a stranger could race.
  const std::optional<FileIdentity> file =
      noted.identity ? noted.identity : Checked(platform_.lines_file.Locate(noted.name)).value.file;
  return Same(file, listing_) || Same(file, report_) || Same(file, lines_);
}

void ListingLinesStep::Write() {
  // A terminal while the screen is drawn: the final clear would wipe lines shown there, so
  // they wait for it. A fifo, a pipe or a file gets them now: the stop's close of a break
  // during the closing pauses must lose none.
  const bool keep = !telling_.tell && file_.IsDevice() && platform_.console.HasTerminal() &&
                    file_.Identity().value.terminal;
  PutNoted(keep);
  if (telling_.tell) return;  // a board area's lines wait for its turn
  if (const std::string rest = UndescribedRest(undescribed_); !rest.empty()) {
    platform_.console.WriteStandardError(rest);
  }
  if (!keep) file_.Close();
}

void ListingLinesStep::WriteNoted() {
  PutNoted(false);
}

void ListingLinesStep::PutNoted(bool keep) {
  for (const Noted& file : noted_) {
    check_.Before(Statement::CloseReport);
    if (held_.contains(file.name) || IsRunFile(file)) continue;
    if (const std::string_view why = UnholdableName(file.name); !why.empty()) {
      Complain(FailureText(file.name, "no listing line (the name has " + std::string(why) +
                                          "), to be added by hand"));
      continue;
    }
    std::string lines =
        ListingLines({file.name, file.size, file.date}, Description(file.name), line_end_);
    // One entry's lines go as one piece, its last line end added by the file: never split
    // between two writes.
    lines.resize(lines.size() - line_end_.size());
    if (telling_.tell) {
      held_lines_.push_back(std::move(lines));
    } else if (keep) {
      kept_.push_back(std::move(lines));
    } else {
      file_.PutLine(lines);
    }
  }
  noted_.clear();
}

void ListingLinesStep::Deliver() {
  for (const std::string& lines : kept_) {
    check_.Before(Statement::EndRun);
    file_.PutLine(lines);
  }
  kept_.clear();
  file_.Close();
}

std::vector<std::string> ListingLinesStep::Description(const std::string& name) {
  if (!archives_tried_) {
    // Loaded for the first file only; a library that cannot be loaded is told once.
    archives_tried_ = true;
    if (!platform_.archives.ReadsArchives()) return {};
    const DosStatus prepared = platform_.archives.Prepare();
    archives_ready_ = prepared.ok();
    if (!archives_ready_) Complain(FailureText("no descriptions from archives", prepared.reason));
  }
  if (!archives_ready_) return {};
  // A break or a signal while a slow archive is read ends the run there: the wait check notes
  // the stop, the reading gives up, and the file gets no line.
  const ArchiveDescription found = Checked(platform_.archives.Describe(name, [this] {
                                     return platform_.file_system.WhileWaiting();
                                   })).value;
  if (!found.trouble.empty()) {
    Undescribed(name, found.trouble);
  } else if (!found.archive && NamedAsArchive(name)) {
    Undescribed(name, "not an archive that can be read");
  }
  if (!found.found) return {};
  return DescriptionLines(found.bytes);
}

void ListingLinesStep::Undescribed(const std::string& name, std::string_view why) {
  // A night of many uploads that are no archives would mail a line for each.
  // A board area keeps its own first ones: which the run names is decided at its turn.
  if (NamesUndescribed(undescribed_++)) {
    const std::string line = FailureText(name, FailureText("no description", why));
    if (telling_.undescribed) {
      telling_.undescribed(ProgramLine(NameAsSpelled(line)));
    } else {
      Complain(line);
    }
  }
}

void ListingLinesStep::Refuse(std::string_view why) {
  RaiseRunError(RunError::PathFileAccessError, LinesFileRefusal(path_, why));
}

void ListingLinesStep::Complain(std::string_view line) {
  // Names and archive messages come from strangers: their control bytes are shown as the
  // report shows them, so that none reaches the terminal.
  std::string said = ProgramLine(NameAsSpelled(line));
  if (telling_.tell) {
    telling_.tell(std::move(said));
  } else {
    platform_.console.WriteStandardError(said);
  }
}

std::string ListingLinesStep::UndescribedRest(std::size_t undescribed) {
  return undescribed > kUndescribedNamed ? UndescribedRestNote(undescribed - kUndescribedNamed)
                                         : std::string();
}

}  // namespace velto
