#include "dosservice/statement.h"

#include <algorithm>
#include <iterator>

namespace velto {
namespace {

// Every statement with its group's label and its address, in the order of the program text.
struct StatementPlace {
  Statement statement;
  int label;
  StatementAddress address;
};
constexpr StatementPlace kPlaces[] = {
    {Statement::SplitCommandLine, 1, {0x1F40, 0x0036}},
    {Statement::NoteStart, 1, {0x1F40, 0x0051}},
    {Statement::SelectScanDrive, 1, {0x1F40, 0x006C}},
    {Statement::ChangeToScanPath, 1, {0x1F40, 0x0087}},
    {Statement::OpeningScreen, 1, {0x1F40, 0x00A2}},
    {Statement::OpenListing, 1, {0x1F40, 0x00BD}},
    {Statement::ListingEndTest, 200, {0x1F60, 0x0036}},
    {Statement::ReadItem, 200, {0x1F60, 0x0051}},
    {Statement::CountItem, 200, {0x1F60, 0x006C}},
    {Statement::StoreKey, 200, {0x1F60, 0x0087}},
    {Statement::ReadingIndicator, 200, {0x1F60, 0x00A2}},
    {Statement::CloseListing, 210, {0x1F80, 0x0036}},
    {Statement::OpenReport, 210, {0x1F80, 0x0051}},
    {Statement::WriteHeader, 210, {0x1F80, 0x006C}},
    {Statement::FindFirst, 210, {0x1F80, 0x0087}},
    {Statement::NothingDone, 210, {0x1F80, 0x00A2}},
    {Statement::WorkingIndicator, 10, {0x1FA0, 0x0036}},
    {Statement::EntryName, 10, {0x1FA0, 0x0051}},
    {Statement::EntryDate, 10, {0x1FA0, 0x006C}},
    {Statement::EntryTime, 10, {0x1FA0, 0x0087}},
    {Statement::EntrySize, 10, {0x1FA0, 0x00A2}},
    {Statement::Lookup, 10, {0x1FA0, 0x00BD}},
    {Statement::EntryLine, 220, {0x1FC0, 0x0036}},
    {Statement::FindNext, 250, {0x1FE0, 0x0036}},
    {Statement::WriteFooter, 300, {0x2000, 0x0036}},
    {Statement::CloseReport, 300, {0x2000, 0x0051}},
    {Statement::ClosingMessages, 300, {0x2000, 0x006C}},
    {Statement::Pause, 300, {0x2000, 0x0087}},
    {Statement::RestoreStart, 300, {0x2000, 0x00A2}},
    {Statement::FinalClear, 300, {0x2000, 0x00BD}},
    {Statement::EndRun, 300, {0x2000, 0x00D8}},
};

const StatementPlace& PlaceOf(Statement statement) {
  const auto* place =
      std::find_if(std::begin(kPlaces), std::end(kPlaces),
                   [statement](const StatementPlace& p) { return p.statement == statement; });
  return place != std::end(kPlaces) ? *place : kPlaces[0];
}

}  // namespace

int StatementLabel(Statement statement) {
  return PlaceOf(statement).label;
}

StatementAddress AddressOf(Statement statement) {
  return PlaceOf(statement).address;
}

}  // namespace velto
