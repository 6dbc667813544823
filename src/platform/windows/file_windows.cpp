#include "platform/windows/file_windows.h"

#include <span>
#include <string>
#include <utility>

#include "platform/call_failure.h"
#include "platform/windows/device_windows.h"
#include "platform/windows/error_windows.h"
#include "platform/windows/identity_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto::windows {
namespace {

// The DOS answer to a failed call's Win32 error: a refusal or a device failure.
DosError Refusal(std::uint32_t code, ErrnoContext context, DeviceKind device) {
  return RefusalOfWin32Error(code, context, device);
}

// Where a disk file's read or write takes place; none for a device, which goes in order.
class Place {
 public:
  Place(bool device, std::uint64_t offset) : device_(device) {
    overlapped_.Offset = static_cast<DWORD>(offset);
    overlapped_.OffsetHigh = static_cast<DWORD>(offset >> 32);
  }
  OVERLAPPED* get() { return device_ ? nullptr : &overlapped_; }

 private:
  bool device_;
  OVERLAPPED overlapped_{};
};

class WindowsFile final : public File {
 public:
  WindowsFile(HANDLE native, std::string device)
      : native_(native),
        device_name_(std::move(device)),
        kind_(KindOf(native)),
        console_(IsConsole(native)) {}
  ~WindowsFile() override {
    if (native_ != nullptr) CloseHandle(native_);
  }

  DosResult<std::size_t> ReadAt(std::uint64_t offset, std::span<char> buffer) override {
    DWORD got = 0;
    Place place(IsDevice(), offset);
    if (ReadFile(native_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, place.get())) {
      return {got, DosError::None};
    }
    const DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return {0, DosError::None};
    return {0, Refusal(code, ErrnoContext::Read, kind_)};
  }

  // Takes everything it can; a full disk ends the count early without an error. A console
  // (CON, "--lines -" in a console window) gets the bytes as the text of their UTF-8.
  DosResult<std::size_t> WriteAt(std::uint64_t offset, std::span<const char> bytes) override {
    return WriteAll(bytes, [&](std::span<const char> rest) -> WriteStep {
      DWORD put = 0;
      bool wrote = false;
      if (console_) {
        wrote = WriteConsoleText(native_, std::string_view(rest.data(), rest.size()));
        put = wrote ? static_cast<DWORD>(rest.size()) : 0;
      } else {
        Place place(IsDevice(), offset + (bytes.size() - rest.size()));
        wrote = WriteFile(native_, rest.data(), static_cast<DWORD>(rest.size()), &put, place.get());
      }
      const DWORD code = wrote ? ERROR_SUCCESS : GetLastError();
      if (!device_name_.empty() && (!wrote || put == 0)) {
        // A device opened by its DOS name fails as the printer echo's printer does.
        return WriteStep::Failed({ErrnoAction::Critical,
                                  DosError::None,
                                  {DeviceWriteFailure(code), DeviceKind::Character}});
      }
      if (wrote) return WriteStep::Took(put);
      return WriteStep::Failed(ClassifyWin32Error(code, ErrnoContext::Write, kind_));
    });
  }

  DosResult<std::uint64_t> Size() override {
    if (IsDevice()) return {0, DosError::None};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(native_, &size)) {
      return {0, Refusal(GetLastError(), ErrnoContext::Size, kind_)};
    }
    return {static_cast<std::uint64_t>(size.QuadPart), DosError::None};
  }

  // FlushFileBuffers; a device that cannot flush (a console, a pipe, NUL) succeeds.
  DosStatus Sync() override {
    if (IsDevice()) return {};
    if (FlushFileBuffers(native_)) return {};
    const ErrnoVerdict verdict = ClassifyWin32Error(GetLastError(), ErrnoContext::Sync, kind_);
    if (verdict.action == ErrnoAction::Ignore) return {};
    return {Dispatch(verdict)};
  }

  // The open's sharing already keeps every other writer out: nothing more to hold.
  DosStatus Lock() override { return {}; }

  // SetEndOfFile at the size.
  DosStatus Truncate(std::uint64_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    if (SetFilePointerEx(native_, at, nullptr, FILE_BEGIN) && SetEndOfFile(native_)) return {};
    return {Refusal(GetLastError(), ErrnoContext::Write, kind_)};
  }

  // The volume and the file index name the file; the links are its names left.
  DosResult<FileIdentity> Identify() override {
    // A console, a pipe or NUL is told as a device and no more; where is never told here.
    if (IsDevice()) {
      DWORD mode = 0;
      return {DeviceIdentity(GetConsoleMode(native_, &mode) != 0), DosError::None};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(native_, &info)) {
      return {{}, Refusal(GetLastError(), ErrnoContext::Path, kind_)};
    }
    return {IdentityOf(info), DosError::None};
  }

  // The handle is released even when the close fails.
  DosStatus Close() override {
    HANDLE native = std::exchange(native_, nullptr);
    if (CloseHandle(native)) return {};
    return {Refusal(GetLastError(), ErrnoContext::Close, kind_)};
  }

 private:
  static DeviceKind KindOf(HANDLE native) {
    const DWORD type = GetFileType(native);
    return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE ? DeviceKind::Character
                                                            : DeviceKind::Disk;
  }
  bool IsDevice() const { return kind_ == DeviceKind::Character; }

  HANDLE native_;
  const std::string device_name_;  // the DOS device it was opened as, or empty
  const DeviceKind kind_;
  const bool console_;  // a console's handle: written as text (WriteConsoleText)
};

}  // namespace

std::unique_ptr<File> MakeWindowsFile(void* native, std::string device) {
  return std::make_unique<WindowsFile>(static_cast<HANDLE>(native), std::move(device));
}

}  // namespace velto::windows
