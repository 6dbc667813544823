#pragma once
// The run's statements, in the order of the program text, each in its labelled group. The
// statement being carried out names the label and the address of a failure report.

#include <cstdint>

namespace velto {

enum class Statement : std::uint8_t {
  // label 1
  SplitCommandLine,
  NoteStart,
  SelectScanDrive,
  ChangeToScanPath,
  OpeningScreen,
  OpenListing,
  // label 200: the reading loop
  ListingEndTest,
  ReadItem,
  CountItem,
  StoreKey,
  ReadingIndicator,
  // label 210
  CloseListing,
  OpenReport,
  WriteHeader,
  FindFirst,
  NothingDone,
  // label 10
  WorkingIndicator,
  EntryName,
  EntryDate,
  EntryTime,
  EntrySize,
  Lookup,
  // label 220
  EntryLine,
  // label 250
  FindNext,
  // label 300
  WriteFooter,
  CloseReport,
  ClosingMessages,
  Pause,
  RestoreStart,
  FinalClear,
  EndRun,
};

// The place of a statement in the program, as a failure report shows it: a segment for its
// group, an offset for itself.
struct StatementAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// The label of the group a statement stands in: 1, 200, 210, 10, 220, 250 or 300.
int StatementLabel(Statement statement);
// The statement's address. Fixed per statement by one table: the manual and sysops' notes
// quote these addresses, so a new statement never moves another's.
StatementAddress AddressOf(Statement statement);

// Called before every statement of the run: notes where the run stands and acts on the
// console-control keys. Does not return after a break.
class StatementCheck {
 public:
  virtual ~StatementCheck() = default;
  virtual void Before(Statement statement) = 0;
};

}  // namespace velto
