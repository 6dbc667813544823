#pragma once
// The DOS file services on Windows, through the wide-character Win32 API: real drive letters,
// a current directory per drive (kept, as cmd.exe keeps them, in the "=X:" variables of the
// environment), handles of the process's own numbering over Win32 handles.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/call_failure.h"
#include "platform/file_system.h"
#include "platform/windows/find_windows.h"

namespace velto {

class WindowsFileSystem : public FileSystem {
 public:
  WindowsFileSystem() : walk_(*this) {}
  // Closes what the run left open.
  ~WindowsFileSystem() override;

  DosResult<FileHandle> OpenListing(std::string_view path) override;
  // The report lets others read only, so that a second run on the same report is refused with
  // a sharing violation. A path whose last component is a DOS device name (PRN,
  // C:\BBS\CON.TXT) is that device; one that cannot be opened fails as a device that is not
  // ready.
  DosResult<FileHandle> OpenReport(std::string_view path, ReportOpen how) override;
  DosResult<std::size_t> Read(FileHandle handle, std::span<char> buffer) override;
  // Takes everything it can; a full disk ends the count early without an error.
  DosResult<std::size_t> Write(FileHandle handle, std::span<const char> bytes) override;
  DosResult<std::uint64_t> Seek(FileHandle handle, std::int64_t offset, SeekOrigin origin) override;
  DosStatus Close(FileHandle handle) override;
  void Release(FileHandle handle) noexcept override;
  // FlushFileBuffers; a device that cannot flush (a console, a pipe) succeeds.
  DosStatus Commit(FileHandle handle) override;
  // The open's sharing already keeps every other writer out: nothing more to hold.
  DosStatus Lock(FileHandle handle) override;
  // SetEndOfFile at the size (file_identity_windows.cpp, with the three below).
  DosStatus Truncate(FileHandle handle, std::uint64_t size) override;
  DosResult<FileIdentity> Identify(FileHandle handle) override;
  DosResult<FileIdentity> IdentifyPath(std::string_view path) override;

  DosStatus FirstFile(const DetailsNotNeeded& skip_details, FindData& entry) override;
  DosStatus NextFile(FindData& entry) override;

  std::uint8_t GetCurrentDrive() override;
  // Makes the drive current in its own current directory; a drive that does not exist, or
  // whose current directory cannot be entered, keeps the current drive.
  void SelectDisk(std::uint8_t drive) override;
  DosResult<std::string> GetCurrentDirectory(std::uint8_t drive) override;
  // Changes the current directory of the drive the path names, which need not be current.
  DosStatus SetCurrentDirectory(std::string_view path) override;

 private:
  // Opens `path` with the given access, sharing and disposition.
  DosResult<FileHandle> OpenWith(std::string_view path, std::uint32_t access, std::uint32_t share,
                                 std::uint32_t disposition, ErrnoContext context);
  // Opens a DOS device for writing.
  DosResult<FileHandle> OpenDevice(const std::string& device);
  // A handle number for an open Win32 handle; `device` names a DOS device opened by name.
  FileHandle Keep(void* native, std::string device);
  // The Win32 handle behind a handle number; null for a number not open.
  void* Native(FileHandle handle) const;
  // The DOS answer to a failed call's Win32 error; raises a device failure instead.
  DosError Refusal(std::uint32_t code, ErrnoContext context, DeviceKind device) const;
  static DeviceKind KindOf(void* native);

  std::vector<void*> handles_;        // by handle number less kFirstHandle; null when free
  std::vector<std::string> devices_;  // beside handles_: the DOS device's name, or empty
  windows::DirectoryWalk walk_;
};

}  // namespace velto
