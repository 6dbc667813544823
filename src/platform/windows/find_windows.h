#pragma once
// The walk of the current directory's ordinary files on Windows: read once with
// FindFirstFileExW, filtered by the entries' own attributes, sorted by the name as given, its
// look-alikes marked, as the POSIX build walks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/file_system.h"

namespace velto::windows {

class DirectoryWalk {
 public:
  // A walk whose look-alikes are names equal by `case_rule`.
  DirectoryWalk(const CriticalErrorSink& sink, CaseRule case_rule)
      : sink_(sink), case_rule_(case_rule) {}

  // Reads `directory` (a full path: the run's current directory) and delivers its first ordinary
  // file; NoMoreFiles when there is none, PathNotFound when the directory no longer exists. Entries
  // that `skip_details` names are delivered undescribed.
  DosStatus Start(const std::wstring& directory, const DetailsNotNeeded& skip_details,
                  FindData& entry);
  // The next ordinary file; NoMoreFiles at the end and when no walk is under way.
  DosStatus Next(FindData& entry);

 private:
  const CriticalErrorSink& sink_;
  CaseRule case_rule_;
  std::vector<FindData> entries_;
  std::size_t next_ = 0;
};

}  // namespace velto::windows
