#include "platform/windows/place_windows.h"

#include "platform/dos_path.h"
#include "platform/windows/full_path_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

std::wstring ProcessDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

// A drive's directory as the process's environment held it ("=D:"), else its root.
std::wstring DirectoryOfDriveAtStart(std::uint8_t drive) {
  const std::wstring name{L'=', static_cast<wchar_t>(L'A' + drive), L':'};
  std::wstring value(MAX_PATH, L'\0');
  DWORD length =
      GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
  if (length >= value.size()) {
    value.resize(length);
    length = GetEnvironmentVariableW(name.c_str(), value.data(), length);
  }
  value.resize(length < value.size() ? length : 0);
  if (!value.empty() && DriveOf(value) == drive) return value;
  return {static_cast<wchar_t>(L'A' + drive), L':', L'\\'};
}

// `base` and `rest` joined by one separator.
std::wstring Joined(std::wstring base, std::wstring_view rest) {
  if (!base.empty() && !IsSeparator(base.back())) base += L'\\';
  return base + std::wstring(rest);
}

}  // namespace

std::uint8_t DriveOf(std::wstring_view path) {
  if (path.size() < 2 || path[0] > 0x7F || path[1] > 0x7F) return kNoDrive;
  const char head[] = {static_cast<char>(path[0]), static_cast<char>(path[1])};
  return DriveNamedBy(std::string_view(head, 2)).value_or(kNoDrive);
}

bool IsSeparator(wchar_t c) {
  return c <= 0x7F && IsDosSeparator(static_cast<char>(c));
}

PlaceStart ReadPlaceStart() {
  PlaceStart start{ProcessDirectory(), {}};
  for (std::uint8_t drive = 0; drive < kNoDrive; ++drive) {
    std::wstring directory = DirectoryOfDriveAtStart(drive);
    if (directory.size() > 3) start.drives[drive] = std::move(directory);
  }
  return start;
}

RunPlace::RunPlace(const PlaceStart& start) : drives_(start.drives), started_(true) {
  if (!start.here.empty()) here_ = start.here;
}

RunPlace::~RunPlace() {
  if (held_ != nullptr) CloseHandle(held_);
}

std::wstring RunPlace::Here() const {
  return here_ ? *here_ : ProcessDirectory();
}

std::uint8_t RunPlace::Drive() const {
  const std::uint8_t drive = DriveOf(Here());
  return drive < kNoDrive ? drive : 2;
}

std::wstring RunPlace::DirectoryOf(std::uint8_t drive) const {
  const std::wstring here = Here();
  if (DriveOf(here) == drive) return here;
  if (const auto kept = drives_.find(drive); kept != drives_.end()) return kept->second;
  if (started_) return {static_cast<wchar_t>(L'A' + drive), L':', L'\\'};
  return DirectoryOfDriveAtStart(drive);
}

std::wstring RunPlace::SystemPathOf(std::wstring_view path) const {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return FullPath(std::wstring(path));  // a network or device path: whole already
  }
  const std::uint8_t drive = DriveOf(path);
  if (drive < kNoDrive) {
    if (path.size() > 2 && IsSeparator(path[2])) return FullPath(std::wstring(path));
    return FullPath(Joined(DirectoryOf(drive), path.substr(2)));
  }
  const std::wstring here = Here();
  if (here.empty()) return {};
  if (!path.empty() && IsSeparator(path[0])) {
    // From the root of the current drive, or of the network directory's share.
    const std::string root(NetworkRootOf(Narrow(here)).root);
    const std::wstring start = root.empty() ? here.substr(0, 2) : Widen(root);
    return FullPath(start + std::wstring(path));
  }
  return FullPath(Joined(here, path));
}

bool RunPlace::Enter(const std::wstring& full) {
  // As the system opens a current directory: for traversal, others free to read and write in
  // it, not to remove it.
  HANDLE held =
      CreateFileW(full.c_str(), FILE_TRAVERSE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (held == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(held, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(held);
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  const std::wstring left = Here();
  if (DriveOf(left) < kNoDrive && DriveOf(left) != DriveOf(full)) drives_[DriveOf(left)] = left;
  if (held_ != nullptr) CloseHandle(held_);
  held_ = held;
  here_ = full;
  return true;
}

}  // namespace velto::windows
