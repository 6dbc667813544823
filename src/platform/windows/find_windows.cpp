#include "platform/windows/find_windows.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "platform/windows/dos_time_windows.h"
#include "platform/windows/error_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

// The attribute bits DOS knows; Windows keeps them at the same places.
constexpr DWORD kDosAttributes =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;

// An entry as read, with the name the file system holds for the sort's last word.
struct Read {
  std::string name;
  FindData entry;
};

}  // namespace

DosStatus DirectoryWalk::Start(const DetailsNotNeeded& skip_details, FindData& entry) {
  entries_.clear();
  next_ = 0;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(L"*", FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return {DosError::NoMoreFiles};
    return {DispatchForDirectory(ClassifyWin32Error(code, ErrnoContext::Find, DeviceKind::Disk),
                                 sink_)};
  }
  std::vector<Read> found;
  std::string given;
  do {
    const std::wstring_view wide_name(data.cFileName);
    if (wide_name == L"." || wide_name == L"..") continue;
    const auto attributes = static_cast<std::uint8_t>(data.dwFileAttributes & kDosAttributes);
    if (!IsOrdinaryEntry(attributes)) continue;
    std::string name = Narrow(wide_name);
    given = NameAsGiven(name);
    FindData item;
    item.name = given;
    if (name != given) item.disk_name = name;
    item.attribute = attributes;
    // The directory read gave everything; only the time's conversion is saved.
    item.details_asked = static_cast<bool>(skip_details);
    if (item.details_asked && skip_details({given, {}})) {
      item.described = false;
      item.attribute &= static_cast<std::uint8_t>(~kAttrReadOnly);
    } else {
      const std::uint64_t write_time =
          (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
          data.ftLastWriteTime.dwLowDateTime;
      const DosStamp stamp = DosStampOfFileTime(write_time);
      item.date = stamp.date;
      item.time = stamp.time;
      item.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    found.push_back({std::move(name), std::move(item)});
  } while (FindNextFileW(find, &data));
  const DWORD end = GetLastError();
  FindClose(find);
  if (end != ERROR_NO_MORE_FILES) {
    // A directory that cannot be read to its end is refused, as in the POSIX build, never
    // walked as far as it went; a device failure stops the run.
    return {
        DispatchForDirectory(ClassifyWin32Error(end, ErrnoContext::Find, DeviceKind::Disk), sink_)};
  }
  std::sort(found.begin(), found.end(), [](const Read& a, const Read& b) {
    return WalksBefore(a.entry.name, a.name, b.entry.name, b.name);
  });
  entries_.reserve(found.size());
  for (Read& read : found) entries_.push_back(std::move(read.entry));
  return Next(entry);
}

DosStatus DirectoryWalk::Next(FindData& entry) {
  if (next_ >= entries_.size()) {
    std::vector<FindData>().swap(entries_);
    next_ = 0;
    return {DosError::NoMoreFiles};
  }
  entry = std::move(entries_[next_++]);
  return {};
}

}  // namespace velto::windows
