#pragma once
// The run's --duplicates step: every ordinary file of the walk noted, then the copy search
// (FindCopies) over them in the checked directory, and its section's lines. A board run's
// areas note their files the same way (CopyNotes), for the search of the board block.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dosservice/statement.h"
#include "platform/platform.h"
#include "reconcile/copy_search.h"

namespace velto {

// The files of a walk for the copy search, each with the road to it (the opener of the
// directory walked now) and, in a board run, its area's tag.
class CopyNotes {
 public:
  // `tag`: in a board run the area's, which outlives the search.
  explicit CopyNotes(const std::string* tag = nullptr) : tag_(tag) {}
  virtual ~CopyNotes() = default;
  CopyNotes(const CopyNotes&) = delete;
  CopyNotes& operator=(const CopyNotes&) = delete;

  // The directory the walk's next files lie in: `opener` opens them by their disk names.
  void UseOpener(CopyOpener& opener) { opener_ = &opener; }
  // A file of the walk, listed or not, that may be opened (no stranger's link): its name as
  // the report shows it, its name on the disk, its size and the identity its status told. An
  // empty file is never a copy: not kept.
  void Note(std::string_view shown, std::string_view disk_name, std::uint64_t size,
            const std::optional<FileIdentity>& walked) {
    if (size == 0) return;
    files_.push_back(MakeCopyCandidate(tag_, shown, disk_name, size, opener_, walked));
  }
  // The files noted, in walk order, given up.
  std::vector<CopyCandidate> TakeFiles() { return std::move(files_); }

 protected:
  const std::vector<CopyCandidate>& files() const { return files_; }

 private:
  const std::string* tag_;
  CopyOpener* opener_ = nullptr;
  std::vector<CopyCandidate> files_;
};

class CopiesStep : public CopyNotes, public CopyOpener {
 public:
  CopiesStep(Platform& platform, StatementCheck& check)
      : file_system_(platform.file_system), console_(platform.console), check_(check) {
    UseOpener(*this);
  }

  // The section's lines, the search made in the current directory (the checked one), `report`
  // (when told) passed over; a line on standard error for each file left out.
  std::vector<std::string> Section(const std::optional<FileIdentity>& report);

  // The checked directory's file (FileSystem::OpenEntry).
  DosResult<OpenFile> OpenCopy(std::string_view disk_name) override {
    return file_system_.OpenEntry(disk_name);
  }

 private:
  FileSystem& file_system_;
  Console& console_;
  StatementCheck& check_;
};

// The copies section of `files` (FindCopies on `lanes`, the run's own `own` passed over),
// polling `check` before every open and read; a line on `console`'s standard error for each
// file left out. The single run's and the board block's.
std::vector<std::string> CopiesSection(const std::vector<CopyCandidate>& files,
                                       StatementCheck& check, Console& console,
                                       const std::vector<FileIdentity>& own, std::size_t lanes = 1);

}  // namespace velto
