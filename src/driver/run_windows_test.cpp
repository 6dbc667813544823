// Whole runs on the Windows platform's real file system (the console, clock and printer are
// the in-memory ones): the sharing of the report and the drives of a run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "driver/run.h"
#include "platform/memory/clock_memory.h"
#include "platform/memory/console_memory.h"
#include "platform/memory/printer_memory.h"
#include "platform/windows/console_windows.h"
#include "platform/windows/file_system_windows.h"
#include "platform/windows/test_tree_testing.h"

namespace velto {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test runs in a fresh directory that is also the current directory; the current
// directory is put back at the end.
class WindowsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
    std::filesystem::current_path(tree_.NativePath(""));
    console_.facts.standard_output_is_console = false;
  }
  void TearDown() override { std::filesystem::current_path(start_); }

  int Run(FileSystem& file_system, const std::string& tail) {
    Platform platform{file_system, clock_, console_, printer_};
    return RunVelto(platform, tail);
  }

  std::filesystem::path start_;
  TestTree tree_;
  FakeClock clock_;
  MemoryConsole console_;
  MemoryPrinter printer_;
};

TEST_F(WindowsRunTest, SecondRunOnTheSameReportStopsWith70) {
  tree_.Directory("BOARD");
  tree_.File("BOARD\\FILES.BBS", "LISTED.ZIP  1  first\r\n");
  tree_.File("BOARD\\LISTED.ZIP", "1");
  tree_.File("BOARD\\NEW.ZIP", "22");
  const std::unique_ptr<FileSystem> first_run_owned = MakeWindowsFileSystem();
  FileSystem& first_run = *first_run_owned;
  DosResult<OpenFile> held =
      first_run.OpenReport(tree_.Path("BOARD\\NEW.TXT"), ReportOpen::Existing);
  EXPECT_EQ(held.error, DosError::FileNotFound);
  DosResult<OpenFile> created =
      first_run.OpenReport(tree_.Path("BOARD\\NEW.TXT"), ReportOpen::Create);
  ASSERT_TRUE(created.ok());

  const std::unique_ptr<FileSystem> second_run_owned = MakeWindowsFileSystem();

  FileSystem& second_run = *second_run_owned;
  EXPECT_EQ(Run(second_run, " FILES.BBS BOARD NEW.TXT"), 70);
  EXPECT_NE(console_.StandardOutput().find("Permission denied"), std::string::npos);

  created.value.Close();
  // A run of its own, from where the process is: the stopped run's place stays its own.
  const std::unique_ptr<FileSystem> third_run = MakeWindowsFileSystem();
  EXPECT_EQ(Run(*third_run, " FILES.BBS BOARD NEW.TXT"), 0);
  const std::string report = tree_.Contents("BOARD\\NEW.TXT");
  EXPECT_NE(report.find("NEW.ZIP                2  "), std::string::npos) << report;
  EXPECT_EQ(report.find("LISTED.ZIP"), std::string::npos) << report;
}

// Windows finds a listed ПРИВЕТ.ZIP as привет.zip, and so does the run: the upload is listed,
// its line not missing; the same for accented letters.
TEST_F(WindowsRunTest, NamesMatchIgnoringCaseAsWindowsFindsThem) {
  tree_.Directory("BOARD");
  tree_.File("BOARD\\FILES.BBS",
             "\u041F\u0420\u0418\u0412\u0415\u0422.ZIP  1\r\n\u00C9T\u00C9.TXT  2\r\n"
             "FILES.BBS\r\nNEW.TXT\r\n");
  tree_.File("BOARD\\\u043F\u0440\u0438\u0432\u0435\u0442.zip", "1");
  tree_.File("BOARD\\\u00E9t\u00E9.txt", "22");
  const std::unique_ptr<FileSystem> file_system = MakeWindowsFileSystem();
  Platform platform{*file_system, clock_, console_, printer_};
  RunOptions options;
  options.missing = true;
  EXPECT_EQ(RunVelto(platform, " FILES.BBS BOARD NEW.TXT", options), 0);
  const std::string report = tree_.Contents("BOARD\\NEW.TXT");
  const std::string rule(80, '-');
  EXPECT_NE(report.find(rule + "\r\n" + rule + "\r\nThe Following Files In The RBBS"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(rule + "\r\nNothing Missing\r\n" + rule), std::string::npos) << report;
}

TEST_F(WindowsRunTest, RunOnAnotherDriveReturnsToTheStartingDriveAndDirectory) {
  const char letter = SecondDriveLetter();
  if (letter == 0) GTEST_SKIP() << "VELTO_SECOND_DRIVE names no second drive";
  const auto second = static_cast<std::uint8_t>(letter - 'A');
  const std::filesystem::path uploads = std::string(1, letter) + ":\\UPLOADS";
  std::filesystem::create_directories(uploads);
  std::ofstream(uploads / "FILES.BBS", std::ios::binary) << "OLD.ZIP  1\r\n";
  std::ofstream(uploads / "NEW.ZIP", std::ios::binary) << "123";
  tree_.Directory("START");
  const std::unique_ptr<FileSystem> file_system_owned = MakeWindowsFileSystem();
  FileSystem& file_system = *file_system_owned;
  ASSERT_TRUE(file_system.EnterDirectory(tree_.Path("START")).ok());
  const std::uint8_t home = file_system.GetCurrentDrive();
  const std::string start = file_system.GetCurrentDirectory(0).value;

  EXPECT_EQ(Run(file_system, " FILES.BBS " + std::string(1, letter) + ":\\UPLOADS NEW.TXT"), 0);
  EXPECT_EQ(file_system.GetCurrentDrive(), home);
  EXPECT_EQ(file_system.GetCurrentDirectory(0).value, start);
  // The checked drive keeps the checked directory as its own.
  EXPECT_EQ(file_system.GetCurrentDirectory(second + 1).value, "UPLOADS");
  const std::string report = Contents(uploads / "NEW.TXT");
  EXPECT_NE(report.find("NEW.ZIP                3  "), std::string::npos) << report;
  std::filesystem::remove_all(uploads);
}

// A drive's letter and colon alone name that drive's current directory, which the run checks.
TEST_F(WindowsRunTest, ADriveAloneIsCheckedInItsCurrentDirectory) {
  tree_.Directory("BOARD");
  tree_.File("BOARD\\FILES.BBS", "OLD.ZIP  1\r\n");
  tree_.File("BOARD\\NEW.ZIP", "22");
  const std::unique_ptr<FileSystem> file_system_owned = MakeWindowsFileSystem();
  FileSystem& file_system = *file_system_owned;
  ASSERT_TRUE(file_system.EnterDirectory(tree_.Path("BOARD")).ok());
  const std::string drive{static_cast<char>('A' + file_system.GetCurrentDrive()), ':'};

  EXPECT_EQ(Run(file_system, " FILES.BBS " + drive + " NEW.TXT"), 0)
      << console_.StandardOutput() << console_.StandardError();
  const std::string report = tree_.Contents("BOARD\\NEW.TXT");
  EXPECT_NE(report.find("DOS Directory                  - " + drive + "\r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("NEW.ZIP                2  "), std::string::npos) << report;
}

// A relative directory is taken on the current drive, even when its first letter names a
// drive that exists: MUPLOADS is START\MUPLOADS here, not M:\MUPLOADS.
TEST_F(WindowsRunTest, ARelativeDirectoryIsOnTheCurrentDrive) {
  const char letter = SecondDriveLetter();
  if (letter == 0) GTEST_SKIP() << "VELTO_SECOND_DRIVE names no second drive";
  const std::string relative = std::string(1, letter) + "UPLOADS";
  const std::filesystem::path elsewhere = std::string(1, letter) + ":\\" + relative;
  std::filesystem::create_directories(elsewhere);
  std::ofstream(elsewhere / "FILES.BBS", std::ios::binary) << "OLD.ZIP  1\r\n";
  std::ofstream(elsewhere / "OTHER.ZIP", std::ios::binary) << "1";
  tree_.Directory("START\\" + relative);
  tree_.File("START\\" + relative + "\\FILES.BBS", "OLD.ZIP  1\r\n");
  tree_.File("START\\" + relative + "\\HERE.ZIP", "4444");
  const std::unique_ptr<FileSystem> file_system_owned = MakeWindowsFileSystem();
  FileSystem& file_system = *file_system_owned;
  ASSERT_TRUE(file_system.EnterDirectory(tree_.Path("START")).ok());
  const std::uint8_t home = file_system.GetCurrentDrive();

  EXPECT_EQ(Run(file_system, " FILES.BBS " + relative + " NEW.TXT"), 0);
  const std::string report = tree_.Contents("START\\" + relative + "\\NEW.TXT");
  EXPECT_NE(report.find("HERE.ZIP               4  "), std::string::npos) << report;
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "NEW.TXT"));
  EXPECT_EQ(file_system.GetCurrentDrive(), home);
  std::filesystem::remove_all(elsewhere);
}

// A report named after a DOS device is written to the device: NUL takes the block; LPT9,
// which is not there, stops the run as the printer echo's printer does, with a line on
// standard error.
TEST_F(WindowsRunTest, AReportNamedAfterADeviceIsThatDevice) {
  tree_.Directory("BOARD");
  tree_.File("BOARD\\FILES.BBS", "OLD.ZIP  1\r\n");
  tree_.File("BOARD\\NEW.ZIP", "1");
  const std::unique_ptr<FileSystem> file_system_owned = MakeWindowsFileSystem();
  FileSystem& file_system = *file_system_owned;
  EXPECT_EQ(Run(file_system, " FILES.BBS BOARD NUL.TXT"), 0);
  EXPECT_FALSE(std::filesystem::exists(tree_.NativePath("BOARD\\NUL.TXT")));
  EXPECT_EQ(console_.StandardError(), "");

  EXPECT_EQ(Run(file_system, " FILES.BBS BOARD LPT9"), 24);
  EXPECT_NE(console_.StandardOutput().find("Device timeout in line 210"), std::string::npos)
      << console_.StandardOutput();
  EXPECT_EQ(console_.StandardError(), "velto: LPT9: device not ready\n");
}

// Without a console (a scheduled task, a service; the tests under wine without a terminal)
// nothing is shown, so a whole run on the real console makes no pause. Skipped in a console.
TEST_F(WindowsRunTest, WithoutAConsoleARunMakesNoPause) {
  WindowsConsole console;
  if (console.HasTerminal()) GTEST_SKIP() << "the process has a console";
  EXPECT_FALSE(console.StandardOutputIsConsole());
  EXPECT_FALSE(console.StandardInputIsConsole());
  tree_.Directory("BOARD");
  tree_.File("BOARD\\FILES.BBS", "OLD.ZIP  1\r\n");
  tree_.File("BOARD\\NEW.ZIP", "1");
  const std::unique_ptr<FileSystem> file_system_owned = MakeWindowsFileSystem();
  FileSystem& file_system = *file_system_owned;
  Platform platform{file_system, clock_, console, printer_};

  EXPECT_EQ(RunVelto(platform, " FILES.BBS BOARD NEW.TXT"), 0);
  EXPECT_TRUE(clock_.Sleeps().empty());
  EXPECT_NE(tree_.Contents("BOARD\\NEW.TXT").find("Report Completed"), std::string::npos);
}

}  // namespace
}  // namespace velto
