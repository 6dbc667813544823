#pragma once
// What a run shows on the console: the opening screen, the progress indicators, the closing
// messages with their pauses and the final clear, kept in an 80x25 model and drawn on the
// controlling terminal, through a window that follows the cursor on a smaller one; and the
// terminal's events (keys typed, job control's stop and continue, a resize) served.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "driver/screen_model.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"

namespace velto {

class ConsoleScreen {
 public:
  ConsoleScreen(Console& console, Clock& clock, Printer& printer);
  ~ConsoleScreen();

  // Clear, banner on rows 1, 3 and 4, the three argument lines from row 8.
  void OpeningScreen(const std::string& scan_path, const std::string& listing_path,
                     const std::string& report_path);
  // A board run's opening screen, once for all its areas: clear, the banner, the board file's
  // line and the report's, from row 8. The paths as shown (capitals, controls as "?").
  void BoardOpeningScreen(std::string_view board_shown, std::string_view report_shown);
  // A board run's progress row (row 13): kept, and written and drawn when the refresh is due
  // or at the next Sync, so a call per file walked costs a clock read; without a terminal,
  // nothing. The tag is copied.
  void BoardProgress(const velto::BoardProgress& progress);
  // Row 15, column 32: "Reading Data" or 12 blanks by turns; the two indicators share one
  // turn, kept here.
  void ReadingIndicator();
  // Row 15, column 32: "Working" or 7 blanks by the same turns.
  void WorkingIndicator();
  // "Work Completed" at row 15, column 32, a line end, an empty line.
  void CompletionMessage();
  // An empty line, "Thank You For Using VELTO" and a line end.
  void Farewell();
  // Clear: the run ends on a blank screen.
  void FinalClear();

  // Brings the terminal fully up to date, cursor included: before every pause, before the
  // stop writes, at the end.
  void Sync();
  // After Sync, the pause of n seconds that keeps the messages readable; skipped when there is
  // no terminal to show them on. Stops and resizes are served while it lasts.
  void Pause(std::uint16_t seconds);

  // Takes and acts on the terminal's events: a stop (the terminal put back, the process
  // stopped), a continue (the run's mode set again), a new size; the terminal is drawn anew
  // after each. The keys typed are read meanwhile: Ctrl+S and Ctrl+P stay noted as the pause
  // and echo requests, the others are dropped.
  void ServeTerminal();
  // One key from the terminal (see Console::WaitForKey); the terminal's events are served
  // while it waits.
  KeyWait WaitForKey();

  // The stop's output (failure report, "*Break*", key prompt): through the model when
  // standard output is the console and the screen is in use, else to standard output.
  void WriteStopText(std::string_view text);

  // Ctrl+P: every character written to the screen is also sent to the printer.
  void TogglePrinterEcho();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velto
