#pragma once
// Find First / Find Next over a Windows directory: read once with FindFirstFileExW, filtered
// by the entries' own attributes, sorted by the name as given, as the POSIX build walks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_types.h"
#include "platform/file_system.h"

namespace velto::windows {

class DirectoryWalk {
 public:
  explicit DirectoryWalk(const CriticalErrorSink& sink) : sink_(sink) {}

  // Reads directory `directory` (a Win32 path, empty for the current directory) and delivers
  // the first entry that matches `pattern` and `attribute`; NoMoreFiles when none does,
  // PathNotFound when the directory does not exist. Entries that `skip_details` names are
  // delivered undescribed.
  DosStatus Start(const std::wstring& directory, std::string_view pattern, std::uint16_t attribute,
                  const DetailsNotNeeded& skip_details, FindData& entry);
  // The next matching entry; NoMoreFiles at the end and when no search is under way.
  DosStatus Next(FindData& entry);

 private:
  const CriticalErrorSink& sink_;
  std::vector<FindData> entries_;
  std::size_t next_ = 0;
};

}  // namespace velto::windows
