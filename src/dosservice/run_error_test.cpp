#include "dosservice/run_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace velto {
namespace {

// The errors the manual page's DIAGNOSTICS section lists, by number: each ".B" line there
// holds "N Text", or several joined by ", ".
std::map<int, std::string> ManualDiagnostics() {
  std::ifstream page(VELTO_MANUAL_PAGE);
  EXPECT_TRUE(page) << "cannot read " << VELTO_MANUAL_PAGE;
  std::map<int, std::string> listed;
  bool in_section = false;
  const std::regex entry(R"((\d+) ([^,]+))");
  for (std::string line; std::getline(page, line);) {
    if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH DIAGNOSTICS";
    if (!in_section || line.rfind(".B ", 0) != 0) continue;
    const std::string text = line.substr(3);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
         it != std::sregex_iterator(); ++it) {
      listed[std::stoi((*it)[1])] = (*it)[2];
    }
  }
  return listed;
}

TEST(MessageTable, IsTheManualPagesListOfDiagnostics) {
  const std::map<int, std::string> manual = ManualDiagnostics();
  std::map<int, std::string> table;
  for (int number = 0; number <= 255; ++number) {
    const std::string_view text = MessageText(static_cast<std::uint8_t>(number));
    if (text != "Unprintable error") table[number] = std::string(text);
  }
  EXPECT_EQ(table, manual);
  EXPECT_EQ(table.size(), 20u);
}

TEST(MessageTable, NumberWithoutTextIsUnprintable) {
  EXPECT_EQ(MessageText(6), "Unprintable error");
  EXPECT_EQ(MessageText(RunError::DiskFull), "Disk full");
}

// Every operation's refusals, row by row.
TEST(RunErrorFor, EachOperationMapsItsRefusals) {
  const struct {
    Operation operation;
    DosError error;
    RunError expected;
  } cases[] = {
      {Operation::OpenListing, DosError::FileNotFound, RunError::FileNotFound},
      {Operation::OpenListing, DosError::TooManyOpenFiles, RunError::FileNotFound},
      {Operation::OpenListing, DosError::PathNotFound, RunError::PathNotFound},
      {Operation::OpenListing, DosError::AccessDenied, RunError::PathFileAccessError},
      {Operation::OpenListing, DosError::LockViolation, RunError::PermissionDenied},
      {Operation::OpenReport, DosError::TooManyOpenFiles, RunError::PathFileAccessError},
      {Operation::OpenReport, DosError::SharingViolation, RunError::PermissionDenied},
      {Operation::OpenReport, DosError::PathNotFound, RunError::PathNotFound},
      {Operation::CreateReport, DosError::TooManyOpenFiles, RunError::TooManyFiles},
      {Operation::CreateReport, DosError::CannotMake, RunError::TooManyFiles},
      {Operation::CreateReport, DosError::AccessDenied, RunError::PathFileAccessError},
      {Operation::PositionReport, DosError::AccessDenied, RunError::BadRecordNumber},
      {Operation::CommitReport, DosError::LockViolation, RunError::PathFileAccessError},
      {Operation::ChangeDirectory, DosError::AccessDenied, RunError::PathFileAccessError},
      {Operation::ChangeDirectory, DosError::TooManyOpenFiles, RunError::PathFileAccessError},
      {Operation::ChangeDirectory, DosError::InvalidFunction, RunError::PathNotFound},
      {Operation::Walk, DosError::PathNotFound, RunError::PathNotFound},
      {Operation::Walk, DosError::AccessDenied, RunError::PathFileAccessError},
      {Operation::DiskFileIo, DosError::SharingViolation, RunError::PermissionDenied},
      {Operation::DiskFileIo, DosError::InvalidHandle, RunError::PathFileAccessError},
      {Operation::DeviceIo, DosError::SharingViolation, RunError::DeviceIoError},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunErrorFor(c.operation, c.error), c.expected)
        << static_cast<int>(c.operation) << "/" << static_cast<int>(c.error);
  }
}

TEST(RefusalDetail, NamesWhatFailedAndWhy) {
  EXPECT_EQ(RefusalDetail("NOSUCH.BBS", "listing", DosError::FileNotFound),
            "NOSUCH.BBS: listing not found");
  EXPECT_EQ(RefusalDetail("new.txt", "report", DosError::AccessDenied),
            "new.txt: report: access denied");
  // Which directory is missing, as the system tells it.
  EXPECT_EQ(RefusalDetail("a/b.bbs", "listing", DosError::PathNotFound, "/srv/a does not exist"),
            "a/b.bbs: listing: /srv/a does not exist");
  // A rule's own line names the file it refused.
  EXPECT_EQ(RefusalDetail("f.bbs", "listing", DosError::AccessDenied, "/x/F.BBS: refused: why"),
            "/x/F.BBS: refused: why");
  // A path typed with a separator at its end is named without it, a root as it is.
  EXPECT_EQ(RefusalDetail("D:\\BBS\\REPORTS\\", "report", DosError::PathNotFound),
            "D:\\BBS\\REPORTS: report: no such directory");
  EXPECT_EQ(RefusalDetail("/srv/bbs//", "checked directory", DosError::AccessDenied),
            "/srv/bbs: checked directory: access denied");
  EXPECT_EQ(RefusalDetail("D:\\", "report", DosError::AccessDenied), "D:\\: report: access denied");
  EXPECT_EQ(RefusalDetail("/", "listing", DosError::AccessDenied), "/: listing: access denied");
}

}  // namespace
}  // namespace velto
