#include "driver/listing_lines_step.h"

#include <array>
#include <optional>

#include "dosservice/run_stop.h"
#include "driver/sysop_notes.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "reconcile/listing_lines.h"
#include "reconcile/path_rule.h"

namespace velto {
namespace {

// How far into the listing its first line end is looked for.
constexpr std::size_t kLineEndSearch = 64 * 1024;

bool Same(const std::optional<FileIdentity>& a, const DosResult<FileIdentity>& b) {
  return a && b.ok() && a->SameFile(b.value);
}

// The listing's first bytes, up to its first line end and one byte more.
std::string FirstLineOf(FileSystem& fs, const std::string& listing_typed) {
  std::string bytes;
  const DosResult<FileHandle> opened = fs.OpenListing(listing_typed);
  if (!opened.ok()) return bytes;
  OpenFile file(fs, opened.value);
  std::array<char, 4096> buffer{};
  while (bytes.size() < kLineEndSearch) {
    const DosResult<std::size_t> got = fs.Read(file.handle(), buffer);
    if (!got.ok() || got.value == 0) break;
    bytes.append(buffer.data(), got.value);
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos && end + 1 < bytes.size()) break;
  }
  file.Close();
  return bytes;
}

}  // namespace

void ListingLinesStep::Check(const std::string& listing_typed, const std::string& report_typed) {
  FileSystem& fs = platform_.file_system;
  // Judged before anything is made, so that a refused file is not left behind for the next
  // walk to meet.
  if (path_ != "-") {
    const PlainPlace place = platform_.lines_file.Locate(path_);
    const PlainPlace checked = platform_.lines_file.Locate(".");
    if (Same(place.file, fs.IdentifyPath(listing_typed))) Refuse("it is the listing");
    if (Same(place.file, fs.IdentifyPath(report_typed))) Refuse("it is the report");
    if (place.folder && checked.file && place.folder->SameFile(*checked.file)) {
      Refuse("it lies in the checked directory, whose next walk would meet it");
    }
  }
  if (const std::string refused = platform_.lines_file.Open(path_); !refused.empty()) {
    RaiseRunError(RunError::PathFileAccessError, refused);
  }
  if (path_ == "-") {
    // Standard output is the lines', the screen's bytes go to standard error: a report written
    // to descriptor 1 would go there too.
    if (NamedDescriptor(MakeFullPath(fs, report_typed)) == 1) Refuse("it is the report");
  } else if (Same(platform_.lines_file.Locate(path_).file, fs.IdentifyPath(report_typed))) {
    // A new report of the same new name is met only once the lines file has been made.
    Refuse("it is the report");
  }
  line_end_ = ListingLineEnd(FirstLineOf(platform_.file_system, listing_typed));
}

void ListingLinesStep::Note(std::string_view disk_name, std::uint64_t size, EntryDate date) {
  noted_.push_back({std::string(disk_name), size, date});
}

void ListingLinesStep::Write() {
  for (const Noted& file : noted_) {
    check_.Before(Statement::CloseReport);
    if (const std::string_view why = UnholdableName(file.name); !why.empty()) {
      Complain(file.name + ": no listing line (the name has " + std::string(why) +
               "), to be added by hand");
      continue;
    }
    const std::string lines =
        ListingLines({file.name, file.size, file.date}, Description(file.name), line_end_);
    if (const std::string failed = platform_.lines_file.Append(lines); !failed.empty()) {
      platform_.lines_file.Close();
      RaiseRunError(RunError::PathFileAccessError, failed);
    }
  }
  if (const std::string failed = platform_.lines_file.Close(); !failed.empty()) {
    RaiseRunError(RunError::PathFileAccessError, failed);
  }
  if (undescribed_ > kUndescribedNamed) {
    platform_.console.WriteStandardError(UndescribedRestNote(undescribed_ - kUndescribedNamed));
  }
}

std::vector<std::string> ListingLinesStep::Description(const std::string& name) {
  if (!archives_tried_) {
    // Loaded for the first file only; a library that cannot be loaded is told once.
    archives_tried_ = true;
    if (!platform_.archives.ReadsArchives()) return {};
    const std::string failed = platform_.archives.Prepare();
    archives_ready_ = failed.empty();
    if (!archives_ready_) Complain("no descriptions from archives: " + failed);
  }
  if (!archives_ready_) return {};
  // A break or a signal while a slow archive is read ends the run there: the wait check
  // throws the stop, and the file gets no line.
  const ArchiveDescription found =
      platform_.archives.Describe(name, [this] { platform_.file_system.WhileWaiting(); });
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
  if (++undescribed_ <= kUndescribedNamed) {
    Complain(name + ": no description: " + std::string(why));
  }
}

void ListingLinesStep::Refuse(std::string why) {
  platform_.lines_file.Close();
  RaiseRunError(RunError::PathFileAccessError,
                path_ + ": refused as the lines file: " + std::move(why));
}

void ListingLinesStep::Complain(std::string_view line) {
  // Names and archive messages come from strangers: their control bytes are shown as the
  // report shows them, so that none reaches the terminal.
  platform_.console.WriteStandardError("velto: " + NameAsSpelled(line) + "\n");
}

}  // namespace velto
