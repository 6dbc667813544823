// The walk reads an entry's status only where its report line needs it: a board's listed files
// cost the run no system call of their own, and with --lines a new file costs one.

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velto::e2e {
namespace {

class StatusTest : public E2eTest {};

// The calls of a trace that match `call`.
std::size_t CallsMatching(const std::string& trace, const std::regex& call) {
  std::istringstream calls(ReadFile(trace));
  std::size_t count = 0;
  for (std::string line; std::getline(calls, line);) {
    if (std::regex_search(line, call)) ++count;
  }
  return count;
}

// A board of 3,000 listed files and 20 new ones: the run asks for the status of the new files
// and of a few of its own, not of each listed file.
TEST_F(StatusTest, ListedFilesHaveNoStatusCall) {
  if (!StraceWorks(temp_.path())) GTEST_SKIP() << "strace cannot trace a child here";
  MakeDirs(At("board"));
  std::string listing;
  for (int n = 0; n < 3000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", n);
    listing += std::string(name) + "        1  01-01-90  a listed file\r\n";
    WriteFile(At("board/") + name, "x");
  }
  for (int n = 0; n < 20; ++n) WriteFile(At("board/N") + std::to_string(n) + ".ZIP", "x");
  WriteFile(At("files.bbs"), listing);
  const std::string trace = At("run.trace");
  std::vector<std::string> argv = Traced("statx,newfstatat,stat,lstat", trace);
  argv.insert(argv.end(), {VeltoBinary(), At("files.bbs"), At("board"), At("new.txt")});
  const RunResult run = RunProgram(argv, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The calls that name an entry of the board.
  const std::regex entry(R"(stat[a-z]*\([^,]*, "[FN][0-9]+\.ZIP")");
  const std::size_t count = CallsMatching(trace, entry);
  EXPECT_GE(count, 20u);
  EXPECT_LE(count, 150u) << "status calls for 3,020 files of which 3,000 are listed";
}

// With --lines, a new file's status is read once, by the walk: the run's own files are told
// by the identity it read, not by a second look at each new file's name.
TEST_F(StatusTest, ANewFilesStatusIsReadOnceWithLines) {
  if (!StraceWorks(temp_.path())) GTEST_SKIP() << "strace cannot trace a child here";
  MakeDirs(At("board"));
  for (int n = 0; n < 50; ++n) WriteFile(At("board/N") + std::to_string(n) + ".TXT", "x");
  WriteFile(At("files.bbs"), "LISTED.ZIP  1  01-01-90  a listed file\r\n");
  const std::string trace = At("run.trace");
  std::vector<std::string> argv = Traced("statx,newfstatat,stat,lstat", trace);
  argv.insert(argv.end(), {VeltoBinary(), "--lines", At("lines.txt"), At("files.bbs"), At("board"),
                           At("new.txt")});
  const RunResult run = RunProgram(argv, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::regex entry(R"(stat[a-z]*\([^,]*, "N[0-9]+\.TXT")");
  const std::size_t count = CallsMatching(trace, entry);
  EXPECT_EQ(count, 50u) << "status calls naming the 50 new files";
}

}  // namespace
}  // namespace velto::e2e
