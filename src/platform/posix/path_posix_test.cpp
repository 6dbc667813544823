#include "platform/posix/path_posix.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velto {
namespace {

using posix::NamesIgnoringCase;

// A fresh directory under the temporary directory, removed with all it holds at the end.
class Scratch {
 public:
  Scratch() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/velto-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    root_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& root() const { return root_; }
  void File(const std::string& name) const { std::ofstream(root_ + "/" + name) << "x"; }

 private:
  std::string root_;
};

struct SpellingCase {
  const char* asked;
  std::vector<std::string> found;  // in byte order
};

// A small directory is read whole; in a large one the spellings are looked up one by one.
// Either way the answer is every spelling there is.
TEST(NamesIgnoringCase, SameAnswerInSmallAndLargeDirectories) {
  const SpellingCase cases[] = {
      {"NEW.TXT", {"new.Txt"}},             // the one other spelling
      {"NEW.BAK", {"NEW.bak", "new.BAK"}},  // two
      {"NEW-1.TXT", {}},                    // a dash is not an underscore
      {"GONE.TXT", {}},                     // no spelling at all
      {"SUB", {"sub"}},                     // directories are names too
      {"LINK", {"link"}},                   // a link leading nowhere is a name all the same
      {"12345", {"12345"}},                 // no letters: the one spelling
  };
  for (const std::size_t fillers : {0, 1000}) {
    Scratch scratch;
    scratch.File("new.Txt");
    scratch.File("new.BAK");
    scratch.File("NEW.bak");
    scratch.File("new_1.txt");
    scratch.File("12345");
    std::filesystem::create_directory(scratch.root() + "/sub");
    std::filesystem::create_symlink("nowhere", scratch.root() + "/link");
    for (std::size_t i = 0; i < fillers; ++i) scratch.File("FILLER" + std::to_string(i));
    for (const SpellingCase& c : cases) {
      SCOPED_TRACE(std::string(c.asked) + " among " + std::to_string(fillers) + " fillers");
      std::vector<std::string> found = NamesIgnoringCase(scratch.root(), c.asked).value;
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, c.found);
    }
  }
}

TEST(NamesIgnoringCase, MissingDirectoryHasNoSpelling) {
  Scratch scratch;
  const DosResult<std::vector<std::string>> names =
      NamesIgnoringCase(scratch.root() + "/none", "A");
  EXPECT_TRUE(names.ok());
  EXPECT_TRUE(names.value.empty());
}

}  // namespace
}  // namespace velto
