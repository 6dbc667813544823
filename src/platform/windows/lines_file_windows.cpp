#include "platform/windows/lines_file_windows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/windows/error_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

// Standard output as it was before GiveStandardOutputToLines, or null.
HANDLE kept_standard_output = nullptr;

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  HANDLE handle = CreateFileW(windows::Widen(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return FileIdentity{info.dwVolumeSerialNumber, index, info.nNumberOfLinks, false, {}};
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos)
    return path.size() == 2 && path[1] == ':' ? std::string(path) : ".";
  return slash == 0 || (slash == 2 && path[1] == ':') ? std::string(path.substr(0, slash + 1))
                                                      : std::string(path.substr(0, slash));
}

std::string Reason(const std::string& path, std::string_view what) {
  return path + ": " + std::string(what) + ": " + windows::ErrorText(GetLastError());
}

}  // namespace

void GiveStandardOutputToLines() {
  if (kept_standard_output != nullptr) return;
  kept_standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
}

namespace {

// The lines file of one run: opened once, appended to, closed.
class WindowsLinesFile final : public LinesFile {
 public:
  ~WindowsLinesFile() override {
    if (owned_) CloseHandle(handle_);
  }

  std::string Anchor(std::string_view path) override {
    if (path == "-") return std::string(path);
    const std::wstring wide = windows::Widen(path);
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      const DWORD length =
          GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
      if (length == 0) return std::string(path);
      if (length < full.size()) {
        full.resize(length);
        return windows::Narrow(full);
      }
      full.resize(length);
    }
    return std::string(path);
  }

  PlainPlace Locate(std::string_view path) override {
    return {IdentityOf(path), IdentityOf(FolderOf(path))};
  }

  std::string Open(std::string_view path) override {
    path_ = path;
    if (path == "-") {
      handle_ =
          kept_standard_output != nullptr ? kept_standard_output : GetStdHandle(STD_OUTPUT_HANDLE);
      owned_ = false;
      return {};
    }
    HANDLE handle = CreateFileW(windows::Widen(path).c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Reason(path_, "cannot open the lines file");
    handle_ = handle;
    owned_ = true;
    return {};
  }

  std::string Append(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr) || written == 0) {
        return Reason(path_ == "-" ? "standard output" : path_, "cannot write");
      }
      bytes.remove_prefix(written);
    }
    return {};
  }

  std::string Close() override {
    if (!owned_) return {};
    owned_ = false;
    if (!CloseHandle(handle_)) return Reason(path_, "cannot close");
    return {};
  }

 private:
  void* handle_ = nullptr;
  bool owned_ = false;  // false for standard output
  std::string path_;
};

}  // namespace

std::unique_ptr<LinesFile> MakeWindowsLinesFile() {
  return std::make_unique<WindowsLinesFile>();
}

}  // namespace velto
