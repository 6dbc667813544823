#include "driver/command_tail.h"

#include <gtest/gtest.h>

#include "dosservice/run_stop.h"
#include "platform/dos_names.h"

namespace velto {
namespace {

struct SplitCase {
  const char* name;
  std::string raw_tail;
  std::string listing, scan, report;
  int error;  // 0 when the split succeeds
};

const SplitCase kSplitCases[] = {
    {"leading blanks and capitals", "  dir.lst c:\\files report.txt", "DIR.LST", "C:\\FILES",
     "REPORT.TXT", 0},
    {"fourth argument joins the report", " A B C D", "A", "B", "C D", 0},
    {"trailing blank stays", " A B C ", "A", "B", "C ", 0},
    {"blank at the very end gives an empty report", " A B ", "A", "B", "", 0},
    {"two blanks give an empty scan path", " A  C D", "A", "", "C D", 0},
    {"CR ends the tail", " A B C\rD E", "A", "B", "C", 0},
    {"tab at the start stays", " \tA B C", "\tA", "B", "C", 0},
    {"only letters a-z change", std::string(" \xe4x.lst b c"), "\xe4X.LST", "B", "C", 0},
    {"two arguments", " DIR.LST C:\\FILES", "", "", "", Number(RunError::IllegalFunctionCall)},
    {"one argument", " DIR.LST", "", "", "", Number(RunError::IllegalFunctionCall)},
    {"no argument", "", "", "", "", Number(RunError::IllegalFunctionCall)},
    {"NUL ends the tail before the second blank", std::string(" A B\0C D", 8), "", "", "",
     Number(RunError::IllegalFunctionCall)},
    {"126 characters are taken", " A B " + std::string(121, 'C'), "A", "B", std::string(121, 'C'),
     0},
    {"a tail over 126 characters is refused", " A B " + std::string(122, 'C'), "", "", "",
     Number(RunError::IllegalFunctionCall)},
};

TEST(SplitCommandLine, CutsAtTheFirstTwoBlanks) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    try {
      const CommandPaths paths = SplitCommandLine(c.raw_tail);
      EXPECT_EQ(c.error, 0);
      EXPECT_EQ(InCapitals(paths.listing), c.listing);
      EXPECT_EQ(InCapitals(paths.scan), c.scan);
      EXPECT_EQ(InCapitals(paths.report), c.report);
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.kind, StopKind::RunError);
      EXPECT_EQ(Number(stop.error), c.error);
    }
  }
}

// The names as typed, which the lookups try before any other spelling.
TEST(SplitCommandLine, KeepsThePathsAsTyped) {
  const CommandPaths paths = SplitCommandLine(" files.bbs /srv/Up\xc2\x9b new.txt");
  EXPECT_EQ(paths.listing, "files.bbs");
  EXPECT_EQ(paths.scan, "/srv/Up\xc2\x9b");
  EXPECT_EQ(paths.report, "new.txt");
  EXPECT_EQ(InCapitals(paths.scan), "/SRV/UP\xc2\x9b");
}

TEST(CommandTailFromArguments, IsWhatDosHandsOver) {
  EXPECT_EQ(CommandTailFromArguments({}), "");
  EXPECT_EQ(CommandTailFromArguments({"a", "b", "c"}), " a b c");
  // An empty argument gives two blanks in a row.
  EXPECT_EQ(CommandTailFromArguments({"a", "", "c"}), " a  c");
}

}  // namespace
}  // namespace velto
