// A report named by a descriptor the run was given (/dev/stdout, /dev/stderr, /dev/fd/N), as
// a shell script hands one over: a pipe gets the block line by line, a regular file is
// appended as a report file is, under the lock on that descriptor.

#include <ctime>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "normal_run.h"
#include "report.h"

namespace velto::e2e {
namespace {

// One shell command line around the run: `velto` stands for the run with its three arguments,
// the report argument being `report`.
struct DescriptorCase {
  const char* rule;
  std::string report;      // the report argument
  std::string around;      // the shell text, VELTO replaced by the run
  std::string old;         // R.TXT before the run, when it is made
  int exit_code;           // what the shell gives back
  const char* where;       // where the block goes: "out", "err", "R.TXT", or "" for none
  std::string kept;        // the part of R.TXT in front of the block
  const char* error_line;  // standard error, for a refused descriptor
  std::string after = "";  // what the script wrote behind the block
};

// A lock's holder is named by its process id, which differs from run to run: "(process N)".
std::string WithoutPid(std::string text) {
  const std::size_t at = text.find("(process ");
  const std::size_t end = at == std::string::npos ? at : text.find(')', at);
  if (end != std::string::npos) text.replace(at, end - at + 1, "(process N)");
  return text;
}

class DescriptorTest : public ::testing::TestWithParam<DescriptorCase> {
 protected:
  TempDir temp_;
};

TEST_P(DescriptorTest, ReportGoesToTheDescriptorGiven) {
  const DescriptorCase& c = GetParam();
  WriteFile(temp_ / "board/ONE.ZIP", "one");
  SetMtime(temp_ / "board/ONE.ZIP", LocalTime(1990, 5, 15, 14, 7, 32));
  WriteFile(temp_ / "files.bbs", "FILES.BBS 1\r\n");
  if (!c.old.empty()) WriteFile(temp_ / "R.TXT", c.old);
  std::string script = c.around;
  const std::string run =
      "'" + VeltoBinary() + "' " + temp_.path() + "/files.bbs board " + c.report;
  script.replace(script.find("VELTO"), 5, run);

  const std::time_t started = std::time(nullptr);
  const RunResult result = RunProgram({"/bin/bash", "-c", script}, RunOptions{temp_.path()});
  const std::time_t ended = std::time(nullptr);

  EXPECT_EQ(result.exit_code, c.exit_code) << Visible(result.out) << Visible(result.err);
  const std::string block =
      ExpectedBlock("BOARD", Upper(temp_ / "files.bbs"),
                    {Line("ONE.ZIP     ", "         3", "05/15/90", "02:07p")});
  const std::string where = c.where;
  const std::string got = where == "out"   ? result.out
                          : where == "err" ? result.err
                          : where.empty()  ? std::string()
                                           : ReadFile(temp_ / where);
  if (!where.empty()) {
    std::string masked;
    ASSERT_TRUE(MaskStamps(got, started, ended, masked));
    EXPECT_EQ(Visible(masked), Visible(c.kept + block + c.after));
  }
  if (c.error_line != nullptr) {
    std::string line = c.error_line;
    if (const auto at = line.find("{temp}"); at != std::string::npos) {
      line.replace(at, 6, temp_.path());
    }
    EXPECT_EQ(WithoutPid(result.err), "velto: " + line + "\n");
  } else if (where != "err") {
    EXPECT_EQ(result.err, "");
  }
  if (where.empty() && !c.old.empty()) {
    EXPECT_EQ(ReadFile(temp_ / "R.TXT"), c.old);
  }
}

const DescriptorCase kDescriptorCases[] = {
    {"standard output a pipe", "/dev/stdout", "VELTO", "", 0, "out", "", nullptr},
    {"standard error a pipe", "/dev/stderr", "VELTO", "", 0, "err", "", nullptr},
    {"a descriptor that is the pipe of standard output", "/dev/fd/3", "VELTO 3>&1", "", 0, "out",
     "", nullptr},
    {"a file appended to", "/dev/fd/3", "VELTO 3>>R.TXT", "OLD\r\n", 0, "R.TXT", "OLD\r\n",
     nullptr},
    {"a file appended to, over its Ctrl-Z", "/dev/fd/3", "VELTO 3>>R.TXT",
     "OLD\r\n\x1a junk after it", 0, "R.TXT", "OLD\r\n", nullptr},
    {"a new file", "/dev/fd/4", "VELTO 4>R.TXT", "", 0, "R.TXT", "", nullptr},
    {"standard output a file, written on after the run", "/dev/stdout",
     "{ VELTO; printf 'AFTER\\r\\n'; } >R.TXT", "", 0, "R.TXT", "", nullptr, "AFTER\r\n"},
    {"the lock held on that descriptor by the script", "/dev/fd/3",
     "exec 3>>R.TXT; flock -n 3 && VELTO", "OLD\r\n", 0, "R.TXT", "OLD\r\n", nullptr},
    {"the lock held by another open of the file", "/dev/fd/3",
     "flock -n R.TXT -c \"VELTO 3>>R.TXT\"", "OLD\r\n", 70, "", "",
     "{temp}/R.TXT: locked by another process (process N)"},
    {"a descriptor not open", "/dev/fd/7", "VELTO 7<&-", "", 75, "", "",
     "/dev/fd/7: refused: descriptor 7 is not open"},
    {"a directory", "/dev/fd/3", "VELTO 3<board", "", 75, "", "",
     "/dev/fd/3: refused: descriptor 3 is a directory"},
    {"a file open for reading only", "/dev/fd/3", "VELTO 3<R.TXT", "OLD\r\n", 75, "", "",
     "/dev/fd/3: refused: descriptor 3 is not open for writing"},
};

void PrintTo(const DescriptorCase& c, std::ostream* out) {
  *out << c.rule;
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptorTest, ::testing::ValuesIn(kDescriptorCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace velto::e2e
