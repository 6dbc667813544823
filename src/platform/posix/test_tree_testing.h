#pragma once
// For the tests of the POSIX platform: a fresh directory under the temporary directory,
// removed with everything in it at the end, and small helpers to fill it.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace velto {

// A POSIX path as DOS spells it on the one drive: C: in front, backslashes.
inline std::string DosSpelling(std::string posix_path) {
  std::replace(posix_path.begin(), posix_path.end(), '/', '\\');
  return "C:" + posix_path;
}

class TestTree {
 public:
  TestTree() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/velto-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    // The working directory's own spelling, symlinks resolved (getcwd gives that).
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~TestTree() {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes a file of these bytes at `relative`.
  void File(const std::string& relative, const std::string& bytes) const {
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  void Directory(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
  }
  std::string Contents(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string root_;
};

}  // namespace velto
