#pragma once
// For the tests of the Windows platform: a fresh directory under the temporary directory,
// removed with everything in it at the end, as a Win32 path in UTF-8.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/windows/win32_windows.h"

namespace velto {

// The process's current directory.
inline std::wstring ProcessDirectory() {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, path);
  return std::wstring(path, length);
}

class TestTree {
 public:
  TestTree() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
      root_ = base / ("velto-" + std::to_string(random()));
      if (std::filesystem::create_directory(root_)) break;
    }
    root_ = std::filesystem::canonical(root_);
  }
  ~TestTree() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
  }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  // The tree's root, such as C:\users\me\Temp\velto-123, in UTF-8.
  std::string root() const { return reinterpret_cast<const char*>(root_.u8string().c_str()); }
  std::string Path(const std::string& relative) const { return root() + "\\" + relative; }
  std::filesystem::path NativePath(const std::string& relative) const {
    return root_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  }

  void File(const std::string& relative, const std::string& bytes) const {
    std::ofstream(NativePath(relative), std::ios::binary) << bytes;
  }
  void Directory(const std::string& relative) const {
    std::filesystem::create_directories(NativePath(relative));
  }
  std::string Contents(const std::string& relative) const {
    std::ifstream in(NativePath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
};

// The second drive the test run maps (a link in the wine prefix's dosdevices, or subst on
// Windows), named by VELTO_SECOND_DRIVE as "M:"; its root is the test's to fill. 0 when none
// is mapped.
inline char SecondDriveLetter() {
  const char* drive = std::getenv("VELTO_SECOND_DRIVE");
  return drive != nullptr && drive[0] >= 'A' && drive[0] <= 'Z' ? drive[0] : 0;
}

}  // namespace velto
