#include "platform/windows/lines_file_windows.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_path.h"
#include "platform/windows/error_windows.h"
#include "platform/windows/identity_windows.h"
#include "platform/windows/text_windows.h"
#include "platform/windows/win32_windows.h"

namespace velto {
namespace {

// Standard output as it was before GiveStandardOutputToLines, or null.
HANDLE kept_standard_output = nullptr;

// What a look at `path` tells: the file's identity; none when nothing is there (a missing
// file or folder on the way); a refusal of the look, or a device failure under it, as the
// answer's error.
DosResult<std::optional<FileIdentity>> IdentityOf(std::string_view path) {
  HANDLE handle = CreateFileW(windows::Widen(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {std::nullopt};
    return {std::nullopt, windows::RefusalOfWin32Error(code, ErrnoContext::Path, DeviceKind::Disk)};
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!known) {
    return {std::nullopt, windows::RefusalOfWin32Error(code, ErrnoContext::Path, DeviceKind::Disk)};
  }
  return {windows::IdentityOf(info)};
}

std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos)
    return path.size() == 2 && HasDriveColon(path) ? std::string(path) : ".";
  return slash == 0 || (slash == 2 && HasDriveColon(path)) ? std::string(path.substr(0, slash + 1))
                                                           : std::string(path.substr(0, slash));
}

// The final path of a file or folder (links followed, in the system's one spelling), or
// empty when it cannot be opened.
std::wstring FinalPathOf(const std::wstring& path) {
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, final_path.data(),
                                           static_cast<DWORD>(final_path.size()), 0);
  if (length >= final_path.size()) {
    final_path.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, final_path.data(),
                                       static_cast<DWORD>(final_path.size()), 0);
  }
  CloseHandle(handle);
  final_path.resize(length < final_path.size() ? length : 0);
  return final_path;
}

// The folder part of a full path: up to its last separator.
std::wstring FolderPart(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Where the folder of the final path `folder` lies from the view of the run's directory
// `current`. Names compare ignoring case, as Windows finds them.
LinesNesting NestingOf(const std::wstring& folder, const std::wstring& current) {
  const std::wstring here = FinalPathOf(current);
  if (here.empty() || folder.empty()) return LinesNesting::Elsewhere;
  const auto equal = [](std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
  };
  if (equal(folder, here)) return LinesNesting::Current;
  const bool inside = folder.size() > here.size() && folder[here.size()] == L'\\' &&
                      equal(std::wstring_view(folder).substr(0, here.size()), here);
  return inside ? LinesNesting::Inside : LinesNesting::Elsewhere;
}

}  // namespace

LinesNesting NestingOfLines(const std::wstring& full_path, const std::wstring& current) {
  const std::wstring file = FinalPathOf(full_path);
  return NestingOf(file.empty() ? FinalPathOf(FolderPart(full_path)) : FolderPart(file), current);
}

void GiveStandardOutputToLines() {
  if (kept_standard_output != nullptr) return;
  kept_standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
}

void* KeptStandardOutput() {
  return kept_standard_output != nullptr ? kept_standard_output : GetStdHandle(STD_OUTPUT_HANDLE);
}

namespace {

// Where the paths of the lines file lead.
class WindowsLinesFile final : public LinesFile {
 public:
  explicit WindowsLinesFile(const windows::RunPlace& place) : place_(place) {}

  std::string Anchor(std::string_view path) override {
    if (path == "-") return std::string(path);
    return Whole(path);
  }

  DosResult<PlainPlace> Locate(std::string_view path) override {
    const std::string whole = Whole(path);
    const DosResult<std::optional<FileIdentity>> file = IdentityOf(whole);
    if (!file.ok()) return {{}, file.error};
    const DosResult<std::optional<FileIdentity>> folder = IdentityOf(FolderOf(whole));
    if (!folder.ok()) return {{}, folder.error};
    return PlainPlace{file.value, folder.value};
  }

 private:
  // The path made whole in the run's directories; as it is when Windows cannot make it.
  std::string Whole(std::string_view path) const {
    const std::wstring full = place_.SystemPathOf(windows::Widen(path));
    return full.empty() ? std::string(path) : windows::Narrow(full);
  }

  const windows::RunPlace& place_;
};

}  // namespace

std::unique_ptr<LinesFile> MakeWindowsLinesFile(const windows::RunPlace& place) {
  return std::make_unique<WindowsLinesFile>(place);
}

}  // namespace velto
