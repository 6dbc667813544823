#pragma once
// The run's --duplicates step: every ordinary file of the walk noted, then the copy search
// (FindCopies) over them in the checked directory, and its section's lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dosservice/statement.h"
#include "platform/platform.h"
#include "reconcile/copy_search.h"

namespace velto {

class CopiesStep : public CopyOpener {
 public:
  CopiesStep(Platform& platform, StatementCheck& check)
      : file_system_(platform.file_system), console_(platform.console), check_(check) {}

  // A file of the walk, listed or not, that may be opened (no stranger's link): its name as
  // the report shows it, its name on the disk, its size and the identity its status told.
  void Note(std::string_view shown, std::string_view disk_name, std::uint64_t size,
            const std::optional<FileIdentity>& walked);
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
  std::vector<CopyCandidate> files_;
};

}  // namespace velto
