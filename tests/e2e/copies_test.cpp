// --duplicates and --future on real directories: the copies of a directory found by their
// bytes, a file of a size no other file has never opened, and the files dated later than the
// run's start in whole seconds, on a clock libfaketime sets.

#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velto::e2e {
namespace {

const std::string kRule = std::string(80, '-') + "\r\n";
const std::string kCopiesTitle = "The Following Files Hold The Same Bytes As Another File\r\n";
const std::string kFutureTitle = "The Following Files Are Dated In The Future\r\n";
constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Bytes of `size`, the same for the same seed.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) % 251);
  return bytes;
}

// The section of the report that begins with `title`, its rules included.
std::string Section(const std::string& report, const std::string& title) {
  const std::size_t at = report.find(title);
  if (at == std::string::npos) return "<none>";
  const std::size_t end = report.find(kRule, at + title.size() + kRule.size());
  return report.substr(at - kRule.size(), end + kRule.size() - (at - kRule.size()));
}

class CopiesTest : public E2eTest {
 protected:
  void SetUp() override {
    MakeDirs(At("board"));
    WriteFile(At("board/FILES.BBS"), "A.ZIP     10000  03-12-90  Listed\r\n");
    const std::string bytes = Bytes(10000, 1);
    WriteFile(At("board/A.ZIP"), bytes);
    WriteFile(At("board/b.zip"), bytes);
    WriteFile(At("board/C.ZIP"), bytes);
    // The same size and first 4 KiB, the last byte another.
    std::string other = bytes;
    other.back() = static_cast<char>(other.back() ^ 1);
    WriteFile(At("board/D.ZIP"), other);
    WriteFile(At("board/E.ZIP"), other);
    WriteFile(At("board/EMPTY.1"), "");
    WriteFile(At("board/EMPTY.2"), "");
    WriteFile(At("board/UNIQUE.DAT"), Bytes(123, 2));
  }
};

TEST_F(CopiesTest, NamesEachGroupOfEqualBytesListedOrNot) {
  const std::map<std::string, std::string> before = SnapshotTree(At("board"));
  const RunResult run =
      RunVelto({"--duplicates", "FILES.BBS", At("board"), At("report.txt")}, temp_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Visible(Section(ReadFile(At("report.txt")), kCopiesTitle)),
            Visible(kRule + kCopiesTitle + kRule +
                    "A.ZIP              10000\r\n"
                    "B.ZIP              10000  same as A.ZIP\r\n"
                    "C.ZIP              10000  same as A.ZIP\r\n"
                    "D.ZIP              10000\r\n"
                    "E.ZIP              10000  same as D.ZIP\r\n" +
                    kRule));
  EXPECT_EQ(SnapshotTree(At("board")), before);
  // Without the option the block has no such section.
  ASSERT_EQ(RunVelto({"FILES.BBS", At("board"), At("plain.txt")}, temp_.path()).exit_code, 0);
  EXPECT_EQ(ReadFile(At("plain.txt")).find(kCopiesTitle), std::string::npos);
}

// The copy search opens only the files of a size another file has.
TEST_F(CopiesTest, AFileOfUniqueSizeIsNeverOpened) {
  if (!StraceWorks(temp_.path())) GTEST_SKIP() << "strace cannot trace a child here";
  const std::string trace = At("run.trace");
  std::vector<std::string> argv = Traced("open,openat,openat2", trace);
  argv.insert(argv.end(),
              {VeltoBinary(), "--duplicates", "FILES.BBS", At("board"), At("report.txt")});
  const RunResult run = RunProgram(argv, {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string calls = ReadFile(trace);
  EXPECT_EQ(calls.find("\"UNIQUE.DAT\""), std::string::npos) << calls;
  EXPECT_NE(calls.find("\"b.zip\""), std::string::npos) << calls;
  EXPECT_EQ(calls.find("\"EMPTY.1\""), std::string::npos) << calls;
}

// On a clock set to 1 June 2030 12:00:00 UTC: a file of that second is not in the future; one
// a second, a day or a century later is, each as its entry line shows it (past 2107 as the
// report shows such a date); and both sections follow --missing's, copies first.
TEST_F(CopiesTest, FilesDatedInTheFutureAfterTheCopies) {
  if (!PathExists(kFakeTime)) GTEST_SKIP() << "no libfaketime";
  struct Dated {
    const char* name;
    const char* when;
  };
  for (const Dated& file :
       {Dated{"PAST.ZIP", "2030-05-31 12:00:00"}, Dated{"NOW.ZIP", "2030-06-01 12:00:00"},
        Dated{"SECOND.ZIP", "2030-06-01 12:00:01"}, Dated{"DAY.ZIP", "2030-06-02 12:00:00"},
        Dated{"CENTURY.ZIP", "2130-06-01 12:00:00"}}) {
    WriteFile(At("board/") + file.name, Bytes(77, 3));
    ASSERT_EQ(
        RunProgram(
            {"/usr/bin/touch", "-d", std::string(file.when) + " UTC", At("board/") + file.name}, {})
            .exit_code,
        0);
  }
  const RunResult run = RunProgram(
      {"/usr/bin/env", "TZ=UTC", std::string("LD_PRELOAD=") + kFakeTime,
       "FAKETIME=@2030-06-01 12:00:00",
       // A sanitized build: libfaketime comes first, before the sanitizer's runtime.
       "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1", VeltoBinary(),
       "--missing", "--duplicates", "--future", "FILES.BBS", At("board"), At("report.txt")},
      {});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string report = ReadFile(At("report.txt"));
  EXPECT_EQ(Visible(Section(report, kFutureTitle)),
            Visible(kRule + kFutureTitle + kRule +
                    "CENTURY.ZIP           77  12/31/07  11:59p  \r\n"
                    "DAY.ZIP               77  06/02/30  12:00p  \r\n"
                    "SECOND.ZIP            77  06/01/30  12:00p  \r\n" +
                    kRule));
  const std::size_t missing = report.find("But Not In The Dos Directory\r\n");
  const std::size_t copies = report.find(kCopiesTitle);
  const std::size_t future = report.find(kFutureTitle);
  ASSERT_NE(missing, std::string::npos);
  EXPECT_LT(missing, copies);
  EXPECT_LT(copies, future);
  EXPECT_LT(future, report.find("Report Completed - 06-01-2030"));
}

}  // namespace
}  // namespace velto::e2e
