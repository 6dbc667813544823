// Runs that stop on a failure: the exact failure report on standard output, one line on
// standard error that says what failed and why, the error's number as exit code, and nothing
// in the tree made or changed.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "e2e_support.h"
#include "normal_run.h"
#include "report.h"

namespace velto::e2e {
namespace {

// The tree every case starts from: a scanned directory with one file, a listing in it that
// names the file, a subdirectory, and a report of an earlier run beside the listing.
void MakeBoard(const TempDir& temp) {
  WriteFile(temp / "board/ONE.ZIP", "one");
  WriteFile(temp / "board/files.bbs", "ONE.ZIP        3  05-15-90\r\n");
  MakeDirs(temp / "board/subdir");
  WriteFile(temp / "board/old.txt", "AN EARLIER REPORT\r\n");
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // run in the temporary directory
  std::string_view message;
  int label;
  int exit_code;
  void (*prepare)(const TempDir&) = nullptr;  // after MakeBoard
  RunAs user = RunAs::Self;
};

// A listing of `items` one-line items.
std::string ListingOf(int items) {
  std::string listing;
  for (int i = 0; i < items; ++i) listing += "ITEM.ZIP       1\r\n";
  return listing;
}

const FailureCase kFailureCases[] = {
    // The command line: fewer than two blanks, or more than DOS hands over.
    {"NoArguments", {}, "Illegal function call", 1, 5},
    {"OneArgument", {"files.bbs"}, "Illegal function call", 1, 5},
    {"TwoArguments", {"files.bbs", "board"}, "Illegal function call", 1, 5},
    {"TailOver126", {"files.bbs", "board", std::string(110, 'R')}, "Illegal function call", 1, 5},
    // The directory to check.
    {"MissingScanPath", {"files.bbs", "nowhere", "new.txt"}, "Path not found", 1, 76},
    {"EmptyScanPath", {"files.bbs", "", "new.txt"}, "Path not found", 1, 76},
    {"ScanPathIsAFile", {"files.bbs", "board/files.bbs", "new.txt"}, "Path not found", 1, 76},
    {"ScanPathRefused",
     {"files.bbs", "board/subdir", "new.txt"},
     "Path/File access error",
     1,
     75,
     [](const TempDir& temp) { SetMode(temp / "board/subdir", 0); },
     RunAs::Unprivileged},
    // The listing.
    {"MissingListing", {"nolist.bbs", "board", "new.txt"}, "File not found", 1, 53},
    {"ListingIsADirectory", {"subdir", "board", "new.txt"}, "Path/File access error", 1, 75},
    {"ListingInMissingDirectory",
     {"nodir\\files.bbs", "board", "new.txt"},
     "Path not found",
     1,
     76},
    {"ListingOnMissingDrive", {"d:files.bbs", "board", "new.txt"}, "Device unavailable", 1, 68},
    {"ListingNameWithPlus", {"a+b.bbs", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingNameWithSemicolon", {"a;b.bbs", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingNameWithBar", {"a|b.bbs", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingNameWithWildcard", {"files?.bbs", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingNameWithTwoDots", {"a.b.c", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingNameBeginningWithDot", {".bbs", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingNameOfThreeDots", {"...\\files.bbs", "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingAboveTheRoot",
     {"..\\..\\..\\..\\..\\files.bbs", "board", "new.txt"},
     "Bad file name",
     1,
     64},
    {"ListingPathOver129", {std::string(110, 'L'), "board", "new.txt"}, "Bad file name", 1, 64},
    {"ListingOfAMillionAndOneItems",
     {"files.bbs", "board", "new.txt"},
     "Subscript out of range",
     200,
     9,
     [](const TempDir& temp) { WriteFile(temp / "board/files.bbs", ListingOf(1'000'001)); }},
    {"ListingEndingInBlanks",
     {"files.bbs", "board", "new.txt"},
     "Input past end of file",
     200,
     62,
     [](const TempDir& temp) { WriteFile(temp / "board/files.bbs", "ONE.ZIP\r\n   "); }},
    {"ListingWithBlanksBeforeCtrlZ",
     {"files.bbs", "board", "new.txt"},
     "Input past end of file",
     200,
     62,
     [](const TempDir& temp) { WriteFile(temp / "board/files.bbs", "ONE.ZIP\r\n  \x1a\r\n"); }},
    // The report.
    {"EmptyReportPath", {"files.bbs", "board", ""}, "Bad file name or number", 210, 52},
    {"ReportNameWithPlus", {"files.bbs", "board", "new+.txt"}, "Bad file name", 210, 64},
    {"ReportOnMissingDrive", {"files.bbs", "board", "d:new.txt"}, "Device unavailable", 210, 68},
    {"ReportInMissingDirectory",
     {"files.bbs", "board", "nodir\\new.txt"},
     "Path not found",
     210,
     76},
    {"ReportIsADirectory", {"files.bbs", "board", "subdir"}, "Path/File access error", 210, 75},
    {"ReportIsASocket",
     {"files.bbs", "board", "sock"},
     "Path/File access error",
     210,
     75,
     [](const TempDir& temp) { MakeSocketFile(temp / "board/SOCK"); }},
    {"ReportOnFullDevice", {"files.bbs", "board", "/dev/full"}, "Disk full", 210, 61},
    {"ReadOnlyReport",
     {"files.bbs", "board", "old.txt"},
     "Path/File access error",
     210,
     75,
     [](const TempDir& temp) { SetMode(temp / "board/old.txt", 0444); },
     RunAs::Unprivileged},
};

// The one line on standard error of each case: what failed and why. "{temp}" stands for the
// temporary directory, "{arg0}" for the first argument.
const std::map<std::string_view, std::string_view> kErrorLines = {
    {"NoArguments", "velto: expected LISTING DIRECTORY REPORT, got 0 arguments; see velto --help"},
    {"OneArgument", "velto: expected LISTING DIRECTORY REPORT, got 1 argument; see velto --help"},
    {"TwoArguments", "velto: expected LISTING DIRECTORY REPORT, got 2 arguments; see velto --help"},
    {"TailOver126", "velto: command line longer than 126 characters; see velto --help"},
    {"MissingScanPath", "velto: nowhere: checked directory: {temp}/nowhere does not exist"},
    {"EmptyScanPath", "velto: \"\": checked directory: no such directory"},
    {"ScanPathIsAFile",
     "velto: board/files.bbs: checked directory: {temp}/board/files.bbs is not a directory"},
    {"ScanPathRefused", "velto: board/subdir: checked directory: access denied"},
    {"MissingListing", "velto: nolist.bbs: listing not found"},
    {"ListingIsADirectory", "velto: {temp}/board/subdir: a directory, not a file"},
    {"ListingInMissingDirectory",
     "velto: nodir\\files.bbs: listing: {temp}/board/nodir does not exist"},
    {"ListingOnMissingDrive", "velto: d:files.bbs: no drive D:"},
    {"ListingNameWithPlus", "velto: a+b.bbs: bad file name: character '+' not allowed"},
    {"ListingNameWithSemicolon", "velto: a;b.bbs: bad file name: character ';' not allowed"},
    {"ListingNameWithBar", "velto: a|b.bbs: bad file name: character '|' not allowed"},
    {"ListingNameWithWildcard", "velto: files?.bbs: bad file name: character '?' not allowed"},
    {"ListingNameWithTwoDots", "velto: a.b.c: bad file name: a name with two dots"},
    {"ListingNameBeginningWithDot", "velto: .bbs: bad file name: a name that begins with a dot"},
    {"ListingNameOfThreeDots",
     "velto: ...\\files.bbs: bad file name: a name that begins with a dot"},
    {"ListingAboveTheRoot",
     "velto: ..\\..\\..\\..\\..\\files.bbs: bad file name: \"..\" above the root"},
    {"ListingPathOver129", "velto: {arg0}: bad file name: full path longer than 129 characters"},
    {"ListingOfAMillionAndOneItems", "velto: files.bbs: listing holds more than 1000000 items"},
    {"ListingEndingInBlanks",
     "velto: files.bbs: listing ends in a line of blanks without a line end"},
    {"ListingWithBlanksBeforeCtrlZ",
     "velto: files.bbs: listing ends in a line of blanks without a line end"},
    {"EmptyReportPath", "velto: the report argument is empty"},
    {"ReportNameWithPlus", "velto: new+.txt: bad file name: character '+' not allowed"},
    {"ReportOnMissingDrive", "velto: d:new.txt: no drive D:"},
    {"ReportInMissingDirectory",
     "velto: nodir\\new.txt: report: {temp}/board/nodir does not exist"},
    {"ReportIsADirectory", "velto: {temp}/board/subdir: a directory, not a file"},
    {"ReportIsASocket", "velto: {temp}/board/SOCK: a socket, not a file"},
    {"ReportOnFullDevice", "velto: /dev/full: disk full; the report keeps its last whole line"},
    {"ReadOnlyReport", "velto: old.txt: report: access denied"},

};

// The line a case's run must write on standard error, its newline included.
std::string ErrorLineOf(const FailureCase& c, const std::string& temp) {
  const auto found = kErrorLines.find(c.name);
  if (found == kErrorLines.end()) return "(no line given for this case)";
  std::string line(found->second);
  for (const auto& [mark, text] : {std::pair<std::string_view, std::string>{"{temp}", temp},
                                   {"{arg0}", c.args.empty() ? "" : c.args[0]}}) {
    for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at)) {
      line.replace(at, mark.size(), text);
      at += text.size();
    }
  }
  return line + "\n";
}

// Names the case in test output.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class FailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  TempDir temp_;
};

TEST_P(FailureTest, StopsWithTheExactReportAndChangesNothing) {
  const FailureCase& c = GetParam();
  MakeBoard(temp_);
  if (c.prepare != nullptr) c.prepare(temp_);
  const auto before = SnapshotTree(temp_.path());

  const RunResult result = RunVelto(c.args, temp_.path(), c.user);

  EXPECT_TRUE(IsFailureReport(result.out, c.message, c.label));
  EXPECT_EQ(result.exit_code, c.exit_code) << "standard error: " << result.err;
  EXPECT_EQ(result.err, ErrorLineOf(c, temp_.path())) << "standard error";
  EXPECT_EQ(SnapshotTree(temp_.path()), before) << "the failed run changed the tree";
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StopTest : public E2eTest {};

TEST_F(StopTest, AddressIsTheSameOnEveryRunOfTheSameFailure) {
  MakeBoard(temp_);
  const RunResult first = RunVelto({"files.bbs", "nowhere", "new.txt"}, temp_.path());
  const RunResult second = RunVelto({"files.bbs", "nowhere", "new.txt"}, temp_.path());
  ASSERT_TRUE(IsFailureReport(first.out, "Path not found", 1));
  EXPECT_EQ(first.out, second.out);
}

// Takes every kind of advisory lock there is on the file, so that velto meets the lock
// whichever kind it takes itself.
int LockWholly(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(fd, F_SETLK, &whole), 0);
  return fd;
}

TEST_F(StopTest, ReportLockedByAnotherProcessGives70AndStaysUnchanged) {
  MakeBoard(temp_);
  const std::string report = At("board/old.txt");
  const std::time_t report_mtime = Mtime(report);
  const int lock_fd = LockWholly(report);

  const RunResult locked = RunVelto({"files.bbs", "board", "old.txt"}, temp_.path());

  EXPECT_TRUE(IsFailureReport(locked.out, "Permission denied", 210));
  EXPECT_EQ(locked.exit_code, 70);
  // The holder named, as Linux's /proc/locks tells it.
  EXPECT_EQ(locked.err, "velto: " + report + ": locked by another process (process " +
                            std::to_string(getpid()) + ")\n");
  EXPECT_EQ(ReadFile(report), "AN EARLIER REPORT\r\n");

  // Once the lock is given up, the same run goes through.
  close(lock_fd);
  const NormalRun run = RunNormally({"files.bbs", "board", "old.txt"}, temp_.path());
  EXPECT_TRUE(ReportIs(run, report,
                       "AN EARLIER REPORT\r\n" +
                           ExpectedBlock("BOARD", "FILES.BBS",
                                         {LineAsMet("FILES.BBS", FileSize(At("board/files.bbs")),
                                                    Mtime(At("board/files.bbs"))),
                                          LineAsMet("OLD.TXT", 19, report_mtime)})));
}

}  // namespace
}  // namespace velto::e2e
