#include "platform/windows/find_windows.h"

#include "platform/call_failure.h"
#include "platform/file_system.h"
#include "platform/windows/dos_time_windows.h"
#include "platform/windows/error_windows.h"
#include "platform/windows/place_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

// The attribute bits DOS knows; Windows keeps them at the same places.
constexpr DWORD kDosAttributes =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;

}  // namespace

DosStatus DirectoryReader::Read(const std::wstring& directory, DirectoryListing& listing) {
  listing.Release();
  statuses_.clear();
  WIN32_FIND_DATAW data;
  std::wstring pattern = directory;
  if (!pattern.empty() && !IsSeparator(pattern.back())) pattern += L'\\';
  pattern += L'*';
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return {};
    return {DispatchForDirectory(ClassifyWin32Error(code, ErrnoContext::Find, DeviceKind::Disk))};
  }
  do {
    const std::wstring_view wide_name(data.cFileName);
    if (wide_name == L"." || wide_name == L"..") continue;
    const auto attributes = static_cast<std::uint8_t>(data.dwFileAttributes & kDosAttributes);
    std::string name = Narrow(wide_name);
    listing.Add(name, attributes, EntryKind::Settled);
    KeptStatus& kept = statuses_[std::move(name)];
    kept.attributes = attributes;
    kept.write_time = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    kept.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  } while (FindNextFileW(find, &data));
  const DWORD end = GetLastError();
  FindClose(find);
  if (end != ERROR_NO_MORE_FILES) {
    // A directory that cannot be read to its end is refused, as in the POSIX build, never
    // walked as far as it went; a device failure stops the run.
    listing.Release();
    statuses_.clear();
    return {DispatchForDirectory(ClassifyWin32Error(end, ErrnoContext::Find, DeviceKind::Disk))};
  }
  return {};
}

DosResult<EntryStatus> DirectoryReader::Status(const DirectoryListing& listing,
                                               std::size_t index) const {
  const auto found = statuses_.find(std::string(listing.Name(index)));
  if (found == statuses_.end()) return {{}, DosError::FileNotFound};
  EntryStatus status;
  status.attributes = found->second.attributes;
  status.stamp = DosStampOfFileTime(found->second.write_time, zone_rules_);
  status.modified_seconds = SecondsOfFileTime(found->second.write_time);
  status.size = found->second.size;
  return {status};
}

}  // namespace velto::windows
