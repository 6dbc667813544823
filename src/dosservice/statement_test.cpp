#include "dosservice/statement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace velto {
namespace {

// The addresses a failure report shows, as the manual and the sysops' notes quote them (a
// missing listing: line 1, 1F40:00BD). Each statement keeps its own for good.
TEST(StatementTest, EveryStatementKeepsItsDocumentedLabelAndAddress) {
  struct Case {
    Statement statement;
    int label;
    const char* address;
  };
  const Case cases[] = {
      {Statement::SplitCommandLine, 1, "1F40:0036"},
      {Statement::NoteStart, 1, "1F40:0051"},
      {Statement::SelectScanDrive, 1, "1F40:006C"},
      {Statement::ChangeToScanPath, 1, "1F40:0087"},
      {Statement::OpeningScreen, 1, "1F40:00A2"},
      {Statement::OpenListing, 1, "1F40:00BD"},
      {Statement::ListingEndTest, 200, "1F60:0036"},
      {Statement::ReadItem, 200, "1F60:0051"},
      {Statement::CountItem, 200, "1F60:006C"},
      {Statement::StoreKey, 200, "1F60:0087"},
      {Statement::ReadingIndicator, 200, "1F60:00A2"},
      {Statement::CloseListing, 210, "1F80:0036"},
      {Statement::OpenReport, 210, "1F80:0051"},
      {Statement::WriteHeader, 210, "1F80:006C"},
      {Statement::FindFirst, 210, "1F80:0087"},
      {Statement::NothingDone, 210, "1F80:00A2"},
      {Statement::WorkingIndicator, 10, "1FA0:0036"},
      {Statement::EntryName, 10, "1FA0:0051"},
      {Statement::EntryDate, 10, "1FA0:006C"},
      {Statement::EntryTime, 10, "1FA0:0087"},
      {Statement::EntrySize, 10, "1FA0:00A2"},
      {Statement::Lookup, 10, "1FA0:00BD"},
      {Statement::EntryLine, 220, "1FC0:0036"},
      {Statement::FindNext, 250, "1FE0:0036"},
      {Statement::WriteFooter, 300, "2000:0036"},
      {Statement::CloseReport, 300, "2000:0051"},
      {Statement::ClosingMessages, 300, "2000:006C"},
      {Statement::Pause, 300, "2000:0087"},
      {Statement::RestoreStart, 300, "2000:00A2"},
      {Statement::FinalClear, 300, "2000:00BD"},
      {Statement::EndRun, 300, "2000:00D8"},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const StatementAddress address = AddressOf(c.statement);
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", address.segment, address.offset);
    EXPECT_EQ(text, std::string(c.address));
    EXPECT_EQ(StatementLabel(c.statement), c.label);
    EXPECT_TRUE(seen.insert(text).second) << "two statements share an address";
  }
  // Every statement of the run is in the list above.
  EXPECT_EQ(std::size(cases), static_cast<std::size_t>(Statement::EndRun) + 1);
}

}  // namespace
}  // namespace velto
