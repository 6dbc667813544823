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

// An entry as read, with the name the file system holds for the sort's last word and for a
// look-alike's spelling.
struct Read {
  std::string name;
  std::string given;
  std::uint8_t attributes = 0;
  std::uint64_t write_time = 0;
  std::uint64_t size = 0;
};

// The entry as the walk delivers it: a look-alike with its spelling, undescribed when the
// caller needs no details of it.
FindData EntryOf(Read& read, bool look_alike, const DetailsNotNeeded& skip_details) {
  FindData item;
  item.name = std::move(read.given);
  if (look_alike) item.spelled = read.name;
  if (read.name != item.name) item.disk_name = std::move(read.name);
  item.attribute = read.attributes;
  // The directory read gave everything; only the time's conversion is saved.
  item.details_asked = static_cast<bool>(skip_details);
  if (item.details_asked && skip_details({item.name, item.spelled})) {
    item.described = false;
    item.attribute &= static_cast<std::uint8_t>(~kAttrReadOnly);
    return item;
  }
  const DosStamp stamp = DosStampOfFileTime(read.write_time);
  item.date = stamp.date;
  item.time = stamp.time;
  item.size = read.size;
  return item;
}

}  // namespace

DosStatus DirectoryWalk::Start(const std::wstring& directory, const DetailsNotNeeded& skip_details,
                               FindData& entry) {
  entries_.clear();
  next_ = 0;
  WIN32_FIND_DATAW data;
  std::wstring pattern = directory;
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return {DosError::NoMoreFiles};
    return {DispatchForDirectory(ClassifyWin32Error(code, ErrnoContext::Find, DeviceKind::Disk))};
  }
  std::vector<Read> found;
  do {
    const std::wstring_view wide_name(data.cFileName);
    if (wide_name == L"." || wide_name == L"..") continue;
    const auto attributes = static_cast<std::uint8_t>(data.dwFileAttributes & kDosAttributes);
    if (!IsOrdinaryEntry(attributes)) continue;
    Read& read = found.emplace_back();
    read.name = Narrow(wide_name);
    read.given = NameAsGiven(read.name);
    read.attributes = attributes;
    read.write_time = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    read.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  } while (FindNextFileW(find, &data));
  const DWORD end = GetLastError();
  FindClose(find);
  if (end != ERROR_NO_MORE_FILES) {
    // A directory that cannot be read to its end is refused, as in the POSIX build, never
    // walked as far as it went; a device failure stops the run.
    return {DispatchForDirectory(ClassifyWin32Error(end, ErrnoContext::Find, DeviceKind::Disk))};
  }
  std::sort(found.begin(), found.end(), [](const Read& a, const Read& b) {
    return WalksBefore(a.given, a.name, b.given, b.name);
  });
  // A folder may be case-sensitive (NTFS allows it; so does wine on a Linux folder): names
  // equal by the system's rule are look-alikes, as on POSIX.
  std::vector<bool> look_alike(found.size());
  MarkLookAlikes(
      found.size(), [&found](std::size_t i) -> std::string_view { return found[i].name; },
      [&found](std::size_t i) -> std::string_view { return found[i].given; },
      [&look_alike](std::size_t i) { look_alike[i] = true; }, case_rule_);
  entries_.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    entries_.push_back(EntryOf(found[i], look_alike[i], skip_details));
  }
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
