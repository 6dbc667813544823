// WindowsFileSystem's calls that tell which file a handle or a path leads to, and the cut of a
// torn last line: the report's checks for a replaced report and for the listing as the report.

#include <utility>

#include "platform/windows/error_windows.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {

using windows::ClassifyWin32Error;

DosStatus WindowsFileSystem::Truncate(FileHandle handle, std::uint64_t size) {
  void* native = Native(handle);
  if (native == nullptr) return {DosError::InvalidHandle};
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (SetFilePointerEx(native, at, nullptr, FILE_BEGIN) && SetEndOfFile(native)) return {};
  return {Refusal(GetLastError(), ErrnoContext::Write, KindOf(native))};
}

// The volume and the file index name the file; the links are its names left.
DosResult<FileIdentity> WindowsFileSystem::Identify(FileHandle handle) {
  void* native = Native(handle);
  if (native == nullptr) return {{}, DosError::InvalidHandle};
  // A console, a pipe or NUL is told as a device and no more; where is never told here.
  if (KindOf(native) == DeviceKind::Character) return {{0, 0, 0, true, {}}, DosError::None};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(native, &info)) {
    return {{}, Refusal(GetLastError(), ErrnoContext::Path, KindOf(native))};
  }
  const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  FileIdentity identity{info.dwVolumeSerialNumber, index, info.nNumberOfLinks, false, {}};
  identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  identity.modified =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  return {std::move(identity), DosError::None};
}

// Opened for no access at all and sharing everything, so that no open of the run's is in the
// way, then identified.
DosResult<FileIdentity> WindowsFileSystem::IdentifyPath(std::string_view path) {
  const DosResult<FileHandle> opened =
      OpenWith(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
               ErrnoContext::Open);
  if (!opened.ok()) return {{}, opened.error};
  const DosResult<FileIdentity> identity = Identify(opened.value);
  Release(opened.value);
  return identity;
}

}  // namespace velto
