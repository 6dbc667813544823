#include "platform/windows/file_system_windows.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/call_failure.h"
#include "platform/dos_path.h"
#include "platform/failure_text.h"
#include "platform/lines_file.h"
#include "platform/windows/case_rule_windows.h"
#include "platform/windows/device_windows.h"
#include "platform/windows/error_windows.h"
#include "platform/windows/file_windows.h"
#include "platform/windows/find_windows.h"
#include "platform/windows/identity_windows.h"
#include "platform/windows/lines_file_windows.h"
#include "platform/windows/place_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {

using windows::ClassifyWin32Error;
using windows::DriveOf;
using windows::IsSeparator;
using windows::kNoDrive;
using windows::Narrow;
using windows::Widen;

namespace {

constexpr std::uint8_t kDrives = windows::kNoDrive;

bool DriveExists(std::uint8_t drive) {
  return drive < kDrives && (GetLogicalDrives() & (DWORD{1} << drive)) != 0;
}

// A directory path without a trailing backslash, but for a drive's root ("D:\").
std::wstring WithoutTrailingSeparator(std::wstring path) {
  while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
  return path;
}

// The path a DOS program sees: without drive and leading backslash; a network directory whole,
// its root in front, without a trailing backslash.
std::string DosDirectoryText(std::wstring_view full) {
  const std::string text = Narrow(full);
  if (!NetworkRootOf(text).root.empty())
    return Narrow(WithoutTrailingSeparator(std::wstring(full)));
  if (DriveOf(full) < kNoDrive) full.remove_prefix(2);
  while (!full.empty() && IsSeparator(full.front())) full.remove_prefix(1);
  return Narrow(full);
}

// Whether `path` names a directory: what a denied open of it means.
bool IsDirectory(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A path as a message names it, a colon behind it: without a trailing separator, that no
// colon follows one, but for a drive's root, which keeps its backslash (D:\, \\?\D:\) so that
// no colon follows the drive's own.
std::string ShownPath(std::string_view path) {
  while (path.size() > 3 && IsDosSeparator(path.back())) path.remove_suffix(1);
  std::string shown(path);
  if (shown.ends_with(':')) shown += '\\';
  return shown;
}

// The file services of one run: the listing, the report, the walk and the current directories.
class WindowsFileSystem final : public FileSystem {
 public:
  // In `place`, or in a place of its own when none is given.
  explicit WindowsFileSystem(windows::RunPlace* place)
      : place_(place != nullptr ? *place : own_place_) {}

  DosResult<OpenFile> OpenListing(std::string_view path) override {
    return OpenWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_EXISTING, ErrnoContext::Open);
  }

  // The report lets others read only, so that a second run on the same report is refused with
  // a sharing violation. A path whose last component is a DOS device name (PRN,
  // C:\BBS\CON.TXT) is that device; one that cannot be opened fails as a device that is not
  // ready.
  DosResult<OpenFile> OpenReport(std::string_view path, ReportOpen how) override {
    const std::string device = DosDeviceName(path);
    if (!device.empty()) return OpenDevice(device);
    return OpenForAppend(path, how);
  }

  // The lines file: a path of this system, shared for reading only while open, as the report.
  // Refused in the current directory or inside it (judged by the final path of the folder it
  // lies in, or would be made in), and with more than one hard link.
  DosResult<OpenFile> OpenLines(std::string_view path, ReportOpen how) override {
    if (path == "-") {
      HANDLE copy = nullptr;
      if (!DuplicateHandle(GetCurrentProcess(), KeptStandardOutput(), GetCurrentProcess(), &copy, 0,
                           FALSE, DUPLICATE_SAME_ACCESS)) {
        return {{}, Refusal(GetLastError(), ErrnoContext::OpenForWrite, DeviceKind::Disk)};
      }
      return {OpenFile(windows::MakeWindowsFile(copy, {}))};
    }
    if (const LinesNesting nesting =
            NestingOfLines(place_.SystemPathOf(Widen(path)), place_.Here());
        nesting != LinesNesting::Elsewhere) {
      return {{}, DosError::AccessDenied, LinesFileInCheckedDirectory(path, nesting)};
    }
    DosResult<OpenFile> opened = OpenForAppend(path, how);
    if (!opened.ok()) return opened;
    const DosResult<FileIdentity> identity = opened.value->Identify();
    if (identity.ok() && !identity.value.character_device && identity.value.links > 1) {
      return {{}, DosError::AccessDenied, LinesFileWithHardLinks(path, identity.value.links)};
    }
    return opened;
  }

  // In the run's directory, shared with every reader and writer as the listing is. A DOS device
  // name (CON, AUX, ...) is never opened, and what opens as anything but a disk file (a pipe)
  // is refused.
  DosResult<OpenFile> OpenEntry(std::string_view name) override {
    if (name.empty() || !DosDeviceName(name).empty()) {
      return {{}, DosError::AccessDenied, FailureText(name, "not a regular file")};
    }
    std::wstring path = place_.Here();
    if (!path.empty() && !IsSeparator(path.back())) path += L'\\';
    path += Widen(name);
    HANDLE native = CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (native == INVALID_HANDLE_VALUE) {
      return {{}, Refusal(GetLastError(), ErrnoContext::Open, DeviceKind::Disk)};
    }
    if (GetFileType(native) != FILE_TYPE_DISK) {
      CloseHandle(native);
      return {{}, DosError::AccessDenied, FailureText(name, "not a regular file")};
    }
    return {OpenFile(windows::MakeWindowsFile(native, {}))};
  }

  // Opened for no access at all and sharing everything, so that no open of the run's is in the
  // way, then identified: a directory too, so that directories compare by identity (a board
  // run's lines directory against its checked directories). A DOS device name (CON, AUX.TXT)
  // is that device, as the report's open takes it (a printer that is a file, the file); a
  // device that cannot be opened (CON without a console) is told a device all the same.
  DosResult<FileIdentity> IdentifyPath(std::string_view path) override {
    if (path.empty()) return {{}, DosError::PathNotFound};
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (const std::string device = DosDeviceName(path); !device.empty()) {
      HANDLE native = CreateFileW(windows::DeviceOpenName(device).c_str(), 0, kShareAll, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
      if (native == INVALID_HANDLE_VALUE) return {windows::DeviceIdentity(false)};
      const OpenFile opened(windows::MakeWindowsFile(native, device));
      return opened->Identify();
    }
    HANDLE native = CreateFileW(Widen(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (native == INVALID_HANDLE_VALUE) {
      return {{}, Refusal(GetLastError(), ErrnoContext::Open, DeviceKind::Disk)};
    }
    const OpenFile opened(windows::MakeWindowsFile(native, {}));
    return opened->Identify();
  }

  DosStatus ListDirectory(DirectoryListing& listing) override {
    return reader_.Read(place_.Here(), listing);
  }

  DosResult<EntryStatus> StatusOfEntry(const DirectoryListing& listing,
                                       std::size_t index) override {
    return reader_.Status(listing, index);
  }

  // A network path as the directory: C:, as DOS starts.
  std::uint8_t GetCurrentDrive() override { return place_.Drive(); }

  // Drive 0 in a network directory gives that directory, its root in front; a drive named by
  // its number gives the drive's own directory.
  DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) override {
    const std::uint8_t current = GetCurrentDrive();
    const std::uint8_t wanted = drive == 0 ? current : static_cast<std::uint8_t>(drive - 1);
    const std::wstring here = place_.Here();
    const bool on_network = !here.empty() && DriveOf(here) == kNoDrive;
    if (wanted != current || (drive != 0 && on_network)) {
      if (!DriveExists(wanted)) return {{}, DosError::InvalidDrive};
      return {DosDirectoryText(place_.DirectoryOf(wanted)), DosError::None};
    }
    if (here.empty()) {
      return {{}, Refusal(GetLastError(), ErrnoContext::Path, DeviceKind::Disk)};
    }
    return {DosDirectoryText(here), DosError::None};
  }

  DosStatus EnterDirectory(std::string_view path) override {
    if (const std::optional<std::uint8_t> drive = DriveNamedBy(path)) SelectDisk(*drive);
    return SetDirectory(path);
  }

  // The system's own: every character as Windows compares names ignoring case.
  CaseRule NameCase() const override { return windows::SystemCaseRule(); }
  bool ServesNetworkPaths() const override { return true; }

 private:
  // Makes the drive current in its own current directory; a drive that does not exist, or
  // whose current directory cannot be entered, keeps the current drive. The drive left keeps
  // its directory, as cmd.exe keeps it.
  void SelectDisk(std::uint8_t drive) {
    if (drive == place_.Drive() || !DriveExists(drive)) return;
    if (!place_.Enter(place_.DirectoryOf(drive))) {
      place_.Enter({static_cast<wchar_t>(L'A' + drive), L':', L'\\'});
    }
  }

  // Changes the current directory of the drive the full path names, which need not be current.
  // The path is whole already (MakeDirectoryPath): only its drive is taken from it.
  DosStatus SetDirectory(std::string_view path) {
    if (path.empty()) return {DosError::PathNotFound};
    const std::wstring full = WithoutTrailingSeparator(Widen(path));
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return {AsDirectoryError(Refusal(GetLastError(), ErrnoContext::Path, DeviceKind::Disk))};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {DosError::PathNotFound};
    const std::optional<std::uint8_t> drive = SplitFullPath(path).drive;
    if (drive && *drive != place_.Drive()) {
      // Another drive's directory changes without that drive becoming current.
      place_.SetDirectoryOf(*drive, full);
      return {};
    }
    if (!place_.Enter(full)) {
      return {AsDirectoryError(Refusal(GetLastError(), ErrnoContext::Path, DeviceKind::Disk))};
    }
    return {};
  }

  // The report's or the lines file's open as `how` says: others may read it, not write it.
  DosResult<OpenFile> OpenForAppend(std::string_view path, ReportOpen how) {
    switch (how) {
      case ReportOpen::Create:
        return OpenWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS,
                        ErrnoContext::Create);
      case ReportOpen::WriteOnly:
        return OpenWith(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                        ErrnoContext::OpenForWrite);
      case ReportOpen::Existing:
        break;
    }
    return OpenWith(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING,
                    ErrnoContext::OpenForWrite);
  }

  // Opens `path` with the given access, sharing and disposition.
  DosResult<OpenFile> OpenWith(std::string_view path, std::uint32_t access, std::uint32_t share,
                               std::uint32_t disposition, ErrnoContext context) {
    if (path.empty()) return {{}, DosError::PathNotFound};
    // Never a directory: without backup semantics Windows refuses to open one.
    HANDLE native = CreateFileW(Widen(path).c_str(), access, share, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (native == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_ACCESS_DENIED && IsDirectory(path)) {
        return {{}, DosError::AccessDenied, FailureText(ShownPath(path), "is a directory")};
      }
      return {{}, Refusal(code, context, DeviceKind::Disk)};
    }
    return {OpenFile(windows::MakeWindowsFile(native, {}))};
  }

  // Opens a DOS device for writing.
  // Write access alone: a printer or a port need not be readable. CON is the console's screen
  // (CONOUT$), opened for reading as well: only then does the system tell it is a console, whose
  // text is written as characters.
  DosResult<OpenFile> OpenDevice(const std::string& device) {
    const DWORD access = device == "CON" ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
    HANDLE native =
        CreateFileW(windows::DeviceOpenName(device).c_str(), access,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // As the printer echo's printer: a device that cannot be opened is not ready.
    if (native == INVALID_HANDLE_VALUE) {
      return {{}, DeviceFailure({CriticalError::NotReady, DeviceKind::Character})};
    }
    return {OpenFile(windows::MakeWindowsFile(native, device))};
  }

  // The DOS answer to a failed call's Win32 error: a refusal or a device failure.
  static DosError Refusal(std::uint32_t code, ErrnoContext context, DeviceKind device) {
    return windows::RefusalOfWin32Error(code, context, device);
  }

  windows::RunPlace own_place_;  // when made without the platform's
  windows::RunPlace& place_;     // the run's current drive and directories
  windows::DirectoryReader reader_;
};

}  // namespace

std::unique_ptr<FileSystem> MakeWindowsFileSystem(windows::RunPlace* place) {
  return std::make_unique<WindowsFileSystem>(place);
}

}  // namespace velto
