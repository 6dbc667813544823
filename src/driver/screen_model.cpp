#include "driver/screen_model.h"

#include <algorithm>
#include <string>

#include "dosservice/run_stop.h"

namespace velto {

void ScreenModel::Clear() {
  frame_ = ScreenFrame();
  ++clear_count_;
}

void ScreenModel::PlaceCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    RaiseRunError(RunError::IllegalFunctionCall, "screen: cursor placed outside 80x25");
  }
  frame_.cursor_row = row;
  frame_.cursor_column = column;
}

void ScreenModel::WriteTextOverRows(std::string_view text) {
  // Unless the cursor is in column 1 the text starts on the next row.
  if (frame_.cursor_column != 1) LineEnd();
  for (char character : text) PutCharacter(character);
  Echo(text);
}

void ScreenModel::LineEnd() {
  NextRow(1);
  Echo("\r\n");
}

void ScreenModel::WriteTeletype(std::string_view bytes) {
  for (char byte : bytes) {
    if (byte == '\r') {
      frame_.cursor_column = 1;
    } else if (byte == '\n') {
      NextRow(frame_.cursor_column);
    } else {
      PutCharacter(byte);
    }
  }
}

void ScreenModel::NextRow(int column) {
  if (frame_.cursor_row >= kTextAreaRows) {
    // Rows 2 to 24 move up one, row 24 becomes blank; row 25 stays as it is.
    auto first = frame_.cells.begin();
    std::copy(first + kScreenColumns, first + kTextAreaRows * kScreenColumns, first);
    std::fill(first + (kTextAreaRows - 1) * kScreenColumns, first + kTextAreaRows * kScreenColumns,
              ' ');
    frame_.cursor_row = kTextAreaRows;
    ++scroll_count_;
  } else {
    ++frame_.cursor_row;
  }
  frame_.cursor_column = column;
}

void ScreenModel::PutCharacter(char character) {
  if (frame_.cursor_column > kScreenColumns) NextRow(1);
  frame_.At(frame_.cursor_row, frame_.cursor_column) = character;
  ++frame_.cursor_column;
}

void ScreenModel::Echo(std::string_view bytes) {
  if (echo_) echo_(bytes);
}

namespace {

// The progress field's place.
constexpr int kFieldRow = 15;
constexpr int kFieldColumn = 32;

// A text followed by a line end; an empty text is an empty line.
void WriteLine(ScreenModel& screen, std::string_view text) {
  screen.WriteText(text);
  screen.LineEnd();
}

// One argument line: label and path are two texts, each tested against the row on its own.
void WriteArgumentLine(ScreenModel& screen, std::string_view label, std::string_view path) {
  screen.WriteText(label);
  screen.WriteText(path);
  screen.LineEnd();
}

// Puts `shown` in the field when `progress_shown` is off, `blank` otherwise, and turns it.
void ShowIndicator(ScreenModel& screen, bool& progress_shown, std::string_view shown,
                   std::string_view blank) {
  screen.PlaceCursor(kFieldRow, kFieldColumn);
  screen.WriteText(progress_shown ? blank : shown);
  progress_shown = !progress_shown;
}

// Clear, the banner on rows 1, 3 and 4, three empty lines: the cursor on row 8.
void ShowBanner(ScreenModel& screen) {
  screen.Clear();
  WriteLine(screen, "                  Trovant To RBBS Files Directory");
  WriteLine(screen, "");
  WriteLine(screen, "                            Version 1.01 - 05/15/90");
  WriteLine(screen, "                          (c) 2026 The VELTO developers");
  for (int line = 0; line < 3; ++line) WriteLine(screen, "");
}

// The progress row's two parts: the area begun, cut to its columns, and from column 41 the
// counts.
constexpr std::size_t kAreaPartColumns = 39;
constexpr std::size_t kCountsColumn = 41;
// The row's text leaves column 80 free, so the cursor behind it stays on the row.
constexpr std::size_t kRowColumns = kScreenColumns - 1;
// A path longer than a row is shown as its tail behind this.
constexpr std::string_view kCutMark = "...";

}  // namespace

void ShowOpeningScreen(ScreenModel& screen, std::string_view scan_path,
                       std::string_view listing_path, std::string_view report_path) {
  ShowBanner(screen);
  WriteArgumentLine(screen, "Checking DOS Directory          - ", scan_path);
  WriteArgumentLine(screen, "To RBBS Files Directory Listing - ", listing_path);
  WriteArgumentLine(screen, "Output File                     - ", report_path);
}

std::string BoardScreenPath(std::string_view shown) {
  const std::size_t row = static_cast<std::size_t>(kScreenColumns);
  if (shown.size() <= row) return std::string(shown);
  std::size_t from = shown.size() - (row - kCutMark.size());
  // A UTF-8 character's continuation bytes are not shown without its first.
  while (from < shown.size() && (static_cast<unsigned char>(shown[from]) & 0xC0) == 0x80) ++from;
  return std::string(kCutMark) + std::string(shown.substr(from));
}

void ShowBoardOpeningScreen(ScreenModel& screen, std::string_view board_shown,
                            std::string_view report_shown) {
  ShowBanner(screen);
  WriteArgumentLine(screen, "Board Areas                     - ", BoardScreenPath(board_shown));
  WriteArgumentLine(screen, "Output File                     - ", BoardScreenPath(report_shown));
}

std::string BoardProgressText(const BoardProgress& progress) {
  std::string text =
      "Area " + std::to_string(progress.area) + " of " + std::to_string(progress.areas) + " - ";
  text += progress.tag;
  // Whatever the tag and the numbers, the counts keep their column and the row its 80.
  text.resize(kAreaPartColumns, ' ');
  text.resize(kCountsColumn - 1, ' ');
  text +=
      "Areas Done " + std::to_string(progress.done) + " - Files " + std::to_string(progress.files);
  if (text.size() > kRowColumns) text.resize(kRowColumns);
  return text;
}

int ShowBoardProgress(ScreenModel& screen, const BoardProgress& progress) {
  std::string text = BoardProgressText(progress);
  const int end = static_cast<int>(text.size()) + 1;
  // The area part's end, its blanks behind it not counted.
  const std::size_t area_end = text.find_last_not_of(' ', kAreaPartColumns - 1) + 1;
  text.resize(kScreenColumns, ' ');
  screen.PlaceCursor(kBoardProgressRow, 1);
  screen.WriteText(text);
  screen.PlaceCursor(kBoardProgressRow, static_cast<int>(area_end) + 1);
  return end;
}

void ShowReadingIndicator(ScreenModel& screen, bool& progress_shown) {
  ShowIndicator(screen, progress_shown, "Reading Data", "            ");
}

void ShowWorkingIndicator(ScreenModel& screen, bool& progress_shown) {
  ShowIndicator(screen, progress_shown, "Working", "       ");
}

void ShowCompletionMessage(ScreenModel& screen) {
  screen.PlaceCursor(kFieldRow, kFieldColumn);
  WriteLine(screen, "Work Completed");
  WriteLine(screen, "");
}

void ShowFarewell(ScreenModel& screen) {
  WriteLine(screen, "");
  WriteLine(screen, "Thank You For Using VELTO");
}

}  // namespace velto
