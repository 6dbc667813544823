// A run keeps its current directory to itself: the process's working directory never changes,
// so that several runs could share one process.

#include <fstream>
#include <sstream>

#include "e2e_support.h"

namespace velto::e2e {
namespace {

class PlaceTest : public E2eTest {};

// Runs that succeed and runs that fail, with a relative directory, --missing and --lines: none
// asks the system to change the working directory.
TEST_F(PlaceTest, NoRunChangesTheWorkingDirectory) {
  if (!StraceWorks(temp_.path())) GTEST_SKIP() << "strace cannot trace a child here";
  MakeDirs(At("board/UP"));
  WriteFile(At("board/UP/FILES.BBS"), "LISTED.ZIP     1  01-01-90  a file\r\nGONE.ZIP  2\r\n");
  WriteFile(At("board/UP/LISTED.ZIP"), "x");
  WriteFile(At("board/UP/NEW.TXT"), "new");
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"--missing", "--lines", At("lines.txt"), "FILES.BBS", "UP", At("report.txt")}, 0},
      {{"FILES.BBS", "UP", "REPORT.TXT"}, 0},
      {{"FILES.BBS", "NOWHERE", "REPORT.TXT"}, 76},
      {{"MISSING.BBS", "UP", "REPORT.TXT"}, 53},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string trace = At("run" + std::to_string(++n) + ".trace");
    std::vector<std::string> argv = Traced("chdir,fchdir", trace);
    argv.push_back(VeltoBinary());
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run = RunProgram(argv, {At("board")});
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.exit_code, c.exit_code);
    const std::string calls = ReadFile(trace);
    EXPECT_EQ(calls.find("chdir("), std::string::npos) << calls;
  }
}

}  // namespace
}  // namespace velto::e2e
