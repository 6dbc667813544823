// --duplicates and --future in a whole run on the twin: the sections after --missing's, in
// their order, each file named as the report shows it, listed or not.

#include "driver/copies_step.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/run.h"
#include "platform/memory/memory_platform.h"

namespace velto {
namespace {

// The run's start on the system clock: 1 June 2027 12:00:00 UTC.
constexpr std::int64_t kStart = 1'811'764'800;

class CopiesAndFutureRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs().AddDirectory("HOME\\SYSOP");
    fs().AddFile("UPLOADS\\FILES.BBS", "FOO.ZIP      8  05-15-90  Listed file\r\n");
    fs().AddFile("UPLOADS\\FOO.ZIP", "12345678", Dated(kStart - 86400));
    fs().AddFile("UPLOADS\\COPY.ZIP", "12345678", Dated(kStart));
    fs().AddFile("UPLOADS\\OTHER.ZIP", "87654321", Dated(kStart + 1, 0x5EC1, 0x6000));
    fs().AddFile("UPLOADS\\again.zip", "12345678", Dated(kStart + 86400, 0x5EC2, 0x6000));
    fs().AddFile("UPLOADS\\EMPTY.A", "");
    fs().AddFile("UPLOADS\\EMPTY.B", "", Dated(kStart + 100LL * 365 * 86400, 0xFF9F, 0xBF7D));
    fs().SetCurrentDirectoryForTest("C:\\HOME\\SYSOP");
    memory_.console.facts.standard_output_is_console = false;
    memory_.console.facts.standard_input_is_console = false;
    memory_.clock.SetDate({2027, 6, 1});
    memory_.clock.SetTime({14, 0, 0, 0});
    memory_.clock.SetSecondsNow(kStart);
  }

  // A stamp of these seconds and DOS words (1 January 1980 unless given).
  static FileStamp Dated(std::int64_t seconds, std::uint16_t date = 0x0021,
                         std::uint16_t time = 0) {
    FileStamp stamp;
    stamp.date = date;
    stamp.time = time;
    stamp.seconds = seconds;
    return stamp;
  }

  int Run(const RunOptions& options) {
    Platform platform = memory_.platform();
    return RunVelto(platform, " files.bbs c:\\uploads new.txt", options);
  }
  MemoryFileSystem& fs() { return memory_.file_system; }
  // The report from the first section's closing rule on.
  std::string Tail() {
    const std::string report = fs().Contents("C:\\UPLOADS\\NEW.TXT").value_or("");
    const std::string rule = std::string(80, '-') + "\r\n";
    return report.substr(report.find(rule, report.find(rule) + 1));
  }

  MemoryPlatform memory_;
};

const std::string kRule = std::string(80, '-') + "\r\n";
const std::string kCompleted = "Report Completed - 06-01-2027    14:00:00\r\n \r\n";
const std::string kCopies = "The Following Files Hold The Same Bytes As Another File\r\n" + kRule +
                            "again.zip              8\r\n"
                            "COPY.ZIP               8  same as again.zip\r\n"
                            "FOO.ZIP                8  same as again.zip\r\n" +
                            kRule;
const std::string kFuture = "The Following Files Are Dated In The Future\r\n" + kRule +
                            "again.zip              8  06/02/27  12:00p  \r\n"
                            "EMPTY.B                0  12/31/07  11:59p  \r\n"
                            "OTHER.ZIP              8  06/01/27  12:00p  \r\n" +
                            kRule;

// The sections stand after --missing's, copies first, each file as the report shows it (a
// look-alike as spelled), in walk order; a file of the run's starting second is not in the future,
// one a second, a day or a century ahead is, however its DOS date shows it.
TEST_F(CopiesAndFutureRunTest, BothSectionsAfterTheMissingOne) {
  fs().AddFile("UPLOADS\\AGAIN.ZIP", "x");  // makes again.zip a look-alike
  RunOptions options;
  options.missing = true;
  options.duplicates = true;
  options.future = true;
  ASSERT_EQ(Run(options), 0);
  EXPECT_EQ(Tail(), kRule +
                        "The Following Files In The RBBS Directory Listing But Not In The Dos "
                        "Directory\r\n" +
                        kRule + "Nothing Missing\r\n" + kRule + kCopies + kFuture + kCompleted);
  EXPECT_EQ(memory_.console.StandardError(), "");
  EXPECT_TRUE(fs().OpenHandles().empty());
}

TEST_F(CopiesAndFutureRunTest, EachAloneAndWhatItSaysWhenItNamesNothing) {
  RunOptions options;
  options.duplicates = true;
  ASSERT_EQ(Run(options), 0);
  EXPECT_NE(Tail().find("FOO.ZIP                8  same as AGAIN.ZIP\r\n"), std::string::npos);
  EXPECT_EQ(Tail().find("Future"), std::string::npos);

  fs().RemoveFile("C:\\UPLOADS\\COPY.ZIP");
  fs().RemoveFile("C:\\UPLOADS\\again.zip");
  fs().RemoveFile("C:\\UPLOADS\\OTHER.ZIP");
  fs().RemoveFile("C:\\UPLOADS\\EMPTY.B");
  fs().RemoveFile("C:\\UPLOADS\\NEW.TXT");
  options.future = true;
  ASSERT_EQ(Run(options), 0);
  EXPECT_EQ(Tail(), kRule + "The Following Files Hold The Same Bytes As Another File\r\n" + kRule +
                        "Nothing Copied\r\n" + kRule +
                        "The Following Files Are Dated In The Future\r\n" + kRule +
                        "Nothing Dated In The Future\r\n" + kRule + kCompleted);
}

// A file removed while the search reads it is left out, with one line on standard error.
TEST_F(CopiesAndFutureRunTest, AFileRemovedMidReadIsLeftOutWithALine) {
  fs().OnRead([this](std::uint32_t) {
    const bool searching = fs().CallCount(FsCall::OpenEntry) > 0;
    if (searching && fs().Contents("C:\\UPLOADS\\FOO.ZIP")) fs().RemoveFile("C:\\UPLOADS\\FOO.ZIP");
  });
  RunOptions options;
  options.duplicates = true;
  ASSERT_EQ(Run(options), 0);
  EXPECT_NE(Tail().find("COPY.ZIP               8  same as AGAIN.ZIP\r\n"), std::string::npos);
  EXPECT_EQ(Tail().find("FOO.ZIP"), std::string::npos);
  EXPECT_EQ(memory_.console.StandardError(),
            "velto: FOO.ZIP: left out of the copies: gone while it was read\n");
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// An empty file is never a copy: not even kept for the search, which a board of many empty
// files would pay for in memory. A file's two names are kept in one string.
TEST(CopyNotesTest, EmptyFilesAreNotKept) {
  CopyNotes notes;
  notes.Note("EMPTY.TXT", "empty.txt", 0, std::nullopt);
  notes.Note("FULL.TXT", "full.txt", 3, std::nullopt);
  notes.Note("SAME.TXT", "SAME.TXT", 3, std::nullopt);
  const std::vector<CopyCandidate> files = notes.TakeFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].Shown(), "FULL.TXT");
  EXPECT_EQ(files[0].DiskName(), "full.txt");
  EXPECT_EQ(files[1].Shown(), "SAME.TXT");
  EXPECT_EQ(files[1].DiskName(), "SAME.TXT");
  EXPECT_EQ(files[1].names, "SAME.TXT");
}

}  // namespace
}  // namespace velto
