#include "driver/failure_report.h"

#include <gtest/gtest.h>

#include <regex>

namespace velto {
namespace {

TEST(FailureReport, HasTheExactLayout) {
  const std::string report = FailureReport(53, Statement::OpenListing);
  const std::regex layout(
      "\r\nFile not found in line 1 of module VELTO    at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  EXPECT_TRUE(std::regex_match(report, layout)) << report;
}

TEST(FailureReport, AddressIsFixedPerStatementAndDiffersBetweenThem) {
  EXPECT_EQ(FailureReport(61, Statement::EntryLine), FailureReport(61, Statement::EntryLine));
  EXPECT_NE(FailureReport(61, Statement::EntryLine), FailureReport(61, Statement::WriteFooter));
}

TEST(FailureReport, NumberWithoutTextIsUnprintable) {
  EXPECT_EQ(MessageText(200), "Unprintable error");
  EXPECT_EQ(MessageText(76), "Path not found");
}

TEST(StatementLabel, GroupsFollowTheProgramText) {
  const struct {
    Statement statement;
    int label;
  } cases[] = {
      {Statement::SplitCommandLine, 1},   {Statement::ChangeToScanPath, 1},
      {Statement::OpenListing, 1},        {Statement::ListingEndTest, 200},
      {Statement::ReadingIndicator, 200}, {Statement::CloseListing, 210},
      {Statement::OpenReport, 210},       {Statement::NothingDone, 210},
      {Statement::WorkingIndicator, 10},  {Statement::Lookup, 10},
      {Statement::EntryLine, 220},        {Statement::FindNext, 250},
      {Statement::WriteFooter, 300},      {Statement::RestoreStart, 300},
      {Statement::EndRun, 300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatementLabel(c.statement), c.label) << static_cast<int>(c.statement);
  }
}

TEST(CriticalErrorNumber, FirstFittingRowOfTheDeviceTable) {
  const struct {
    CriticalError error;
    DeviceKind device;
    int number;
  } cases[] = {
      {CriticalError::SharingViolation, DeviceKind::Disk, 70},
      {CriticalError::WriteProtect, DeviceKind::Disk, 70},
      {CriticalError::UnknownUnit, DeviceKind::Disk, 68},
      {CriticalError::PrinterOutOfPaper, DeviceKind::Character, 27},
      {CriticalError::WriteFault, DeviceKind::Character, 25},
      {CriticalError::NotReady, DeviceKind::Disk, 71},
      {CriticalError::UnknownMedia, DeviceKind::Disk, 72},
      {CriticalError::OtherFailure, DeviceKind::Disk, 57},
      {CriticalError::NotReady, DeviceKind::Character, 24},
      {CriticalError::OtherFailure, DeviceKind::Character, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Number(RunErrorFor({c.error, c.device})), c.number)
        << static_cast<int>(c.error) << "/" << static_cast<int>(c.device);
  }
}

}  // namespace
}  // namespace velto
