#pragma once
// The PC text screen as the program sees it: 80x25 cells of one byte each and the cursor, with
// the BASIC rules for writing a text, the line end and the scroll of rows 1 to 24.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace velto {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
// Rows 1 to 24 scroll; row 25 lies outside the text area and never moves.
inline constexpr int kTextAreaRows = 24;

// One picture of the screen: the cells row by row and the cursor, both counted from 1. The
// cursor column may be 81 after the text of column 80, until the next character or line end.
struct ScreenFrame {
  std::array<char, kScreenColumns * kScreenRows> cells;
  int cursor_row = 1;
  int cursor_column = 1;

  ScreenFrame() { cells.fill(' '); }
  char At(int row, int column) const { return cells[(row - 1) * kScreenColumns + column - 1]; }
  char& At(int row, int column) { return cells[(row - 1) * kScreenColumns + column - 1]; }
  bool operator==(const ScreenFrame&) const = default;
};

// The screen model: pure logic, no device. A screen writer draws it wherever it likes.
class ScreenModel {
 public:
  // Told of every character written by WriteText and of every line end (as CR LF), in order:
  // what the printer echo sends on.
  using EchoObserver = std::function<void(std::string_view bytes)>;

  // All 25 rows blank, the cursor at row 1, column 1.
  void Clear();
  // Moves the cursor; rows 1 to 25, columns 1 to 80, else error 5 as LOCATE gives it.
  void PlaceCursor(int row, int column);
  // A BASIC text write: a text longer than the rest of the row starts on the next row unless
  // the cursor is in column 1; a character beyond column 80 goes to column 1 of the next row.
  // A text that fits in the rest of the row (a progress indicator, a label) is copied here.
  // An empty text changes nothing and is not echoed.
  void WriteText(std::string_view text) {
    if (text.empty()) return;
    const std::size_t room = static_cast<std::size_t>(kScreenColumns + 1 - frame_.cursor_column);
    if (text.size() > room) {
      WriteTextOverRows(text);
      return;
    }
    char* cell = &frame_.At(frame_.cursor_row, frame_.cursor_column);
    for (char character : text) *cell++ = character;
    frame_.cursor_column += static_cast<int>(text.size());
    // The echo is told of the characters in the order they were put, all at once.
    if (echo_) echo_(text);
  }
  // Column 1 of the next row; on row 24 (or 25) rows 1 to 24 scroll up and the cursor stays
  // on row 24.
  void LineEnd();
  // Teletype output as the console device writes it (the stop's text): CR to column 1, LF a
  // row down with the scroll of a line end, every other byte a character. Not echoed.
  void WriteTeletype(std::string_view bytes);

  const ScreenFrame& Frame() const { return frame_; }
  char At(int row, int column) const { return frame_.At(row, column); }
  int CursorRow() const { return frame_.cursor_row; }
  int CursorColumn() const { return frame_.cursor_column; }
  // How often rows 1 to 24 scrolled, and how often the screen was cleared: a writer clears
  // its device rather than blanking cell by cell.
  std::uint64_t ScrollCount() const { return scroll_count_; }
  std::uint64_t ClearCount() const { return clear_count_; }

  void SetEchoObserver(EchoObserver observer) { echo_ = std::move(observer); }

 private:
  // WriteText of a text that does not fit in the rest of the row.
  void WriteTextOverRows(std::string_view text);
  // The cursor one row down in column `column`, scrolling rows 1 to 24 at the bottom.
  void NextRow(int column);
  // One character at the cursor, wrapping first when the cursor stands beyond column 80.
  void PutCharacter(char character);
  void Echo(std::string_view bytes);

  ScreenFrame frame_;
  std::uint64_t scroll_count_ = 0;
  std::uint64_t clear_count_ = 0;
  EchoObserver echo_;
};

// The run's screen phases, written on the model in the order the run calls them.

// Clear, the banner on rows 1, 3 and 4, three empty lines, then each label and its path (two
// texts, the path tested against the row on its own) and a line end.
void ShowOpeningScreen(ScreenModel& screen, std::string_view scan_path,
                       std::string_view listing_path, std::string_view report_path);
// Row 15, column 32: "Reading Data" when `progress_shown` is off (and it turns on), else 12
// blanks (and it turns off). No line end.
void ShowReadingIndicator(ScreenModel& screen, bool& progress_shown);
// Row 15, column 32: "Working" or 7 blanks by the same turns; the rest of the field stays.
void ShowWorkingIndicator(ScreenModel& screen, bool& progress_shown);
// "Work Completed" at row 15, column 32, a line end and an empty line: the cursor on row 17.
void ShowCompletionMessage(ScreenModel& screen);
// An empty line, "Thank You For Using VELTO" (row 18 after the completion message), a line end.
void ShowFarewell(ScreenModel& screen);

// A board run's screen: one banner for all its areas, the board file's and the report's lines,
// and a progress row in place of the single run's indicators; the closing messages are the
// single run's.

// How far a board run has come: what its progress row shows.
struct BoardProgress {
  std::size_t area = 0;     // from 1, the area last begun
  std::size_t areas = 0;    // the areas the board file names
  std::string_view tag;     // that area's tag, as spelled in the board file
  std::size_t done = 0;     // the areas finished, checked or failed
  std::uint64_t files = 0;  // the entries walked so far, in every area
};

// The row the progress stands on: below the argument lines, which take rows 8 to 11 at most,
// and above the completion message on row 15.
inline constexpr int kBoardProgressRow = 13;

// A path as an argument line of the board's screen shows it: whole up to 80 characters, so it
// takes one row or two; a longer one as "..." and its last 77 characters (the file's name
// stays), cut where a character begins.
std::string BoardScreenPath(std::string_view shown);
// Clear, the banner as the opening screen has it, then "Board Areas" and the board file's
// path, "Output File" and the report's, each label and path two texts as there.
void ShowBoardOpeningScreen(ScreenModel& screen, std::string_view board_shown,
                            std::string_view report_shown);
// The progress row's text: "Area 37 of 200 - GAMES" (at most 39 columns), then from column 41
// "Areas Done 36 - Files 1234567"; never more than 79 columns.
std::string BoardProgressText(const BoardProgress& progress);
// The progress row written whole over the last one (blanks behind the text), the cursor
// behind "Area 37 of 200 - GAMES": a terminal of 40 columns or more shows it from column 1.
// No line end. Gives the column behind the whole text, where a stop's text is to follow it as
// it follows the single run's indicator.
int ShowBoardProgress(ScreenModel& screen, const BoardProgress& progress);

}  // namespace velto
