/*
 * Checks the screen model by writing to it and comparing what it then holds: cells, cursor, scroll
 * count and echoed bytes. Most of the rules sit in one table, where a case runs a few writes and
 * states the rows and the cursor position they must leave. Separate tests cover what that table
 * does not state: the flag the two indicators share, clearing, refused cursor places and the echo.
 * The last test runs two models side by side, one written with WriteText and the other a character
 * at a time, so the quick copy for a text that fits cannot drift from the general path.
 */
#include "driver/screen_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dosservice/run_stop.h"
#include "driver/screen_rows_testing.h"

namespace velto {
namespace {

// A listing pass of `items` items and a walk of `entries` entries, sharing the flag.
void Indicators(ScreenModel& screen, int items, int entries) {
  // The flag starts off and is not reset between the loops, so the number of items decides what
  // the first entry shows. After one item it is on, and the first entry writes 7 blanks over
  // columns 32 to 38, which leaves "Data" at column 40.
  bool progress_shown = false;
  for (int i = 0; i < items; ++i) ShowReadingIndicator(screen, progress_shown);
  for (int i = 0; i < entries; ++i) ShowWorkingIndicator(screen, progress_shown);
}

// All three paths fit behind their 34-character labels, so the lines take rows 8 to 10 and the
// cursor ends at row 11, column 1. Cases about later writes start from this known place.
void ShortOpening(ScreenModel& screen) {
  ShowOpeningScreen(screen, "C:\\UPLOADS", "DIR01.LST", "NEW.TXT");
}

const std::map<int, std::string> kShortArguments = {
    {8, RowWith(1, kScanLabel + "C:\\UPLOADS")},
    {9, RowWith(1, kListingLabel + "DIR01.LST")},
    {10, RowWith(1, kReportLabel + "NEW.TXT")},
};

// A case holds a name, the writes, the expected rows by number and the cursor's final row and
// column; the cases that scroll end with a further 1. The path lengths sit on the edges: a label
// of 34 leaves room for 46, so 46 ends in column 80 and 47 moves to the next row, pushing the
// later lines down by one.
std::vector<ModelCase> ModelCases() {
  // Its 12 characters take columns 32 to 43, which is why the cursor is then expected in column
  // 44; after "Working" or its 7 blanks it is 39.
  const std::string field_row = RowWith(32, "Reading Data");
  return {
      {"opening screen", ShortOpening, With(Banner(), kShortArguments), 11, 1},
      {"scan path of 46 ends in column 80",
       [](ScreenModel& s) { ShowOpeningScreen(s, PathOf(46), "DIR01.LST", "NEW.TXT"); },
       With(Banner(), {{8, kScanLabel + PathOf(46)},
                       {9, RowWith(1, kListingLabel + "DIR01.LST")},
                       {10, RowWith(1, kReportLabel + "NEW.TXT")}}),
       11, 1},
      {"scan path of 47 moves the later lines down",
       [](ScreenModel& s) { ShowOpeningScreen(s, PathOf(47), "DIR01.LST", "NEW.TXT"); },
       With(Banner(), {{8, RowWith(1, kScanLabel)},
                       {9, RowWith(1, PathOf(47))},
                       {10, RowWith(1, kListingLabel + "DIR01.LST")},
                       {11, RowWith(1, kReportLabel + "NEW.TXT")}}),
       12, 1},
      {"scan path of 80 leaves no empty row",
       [](ScreenModel& s) { ShowOpeningScreen(s, PathOf(80), "DIR01.LST", "NEW.TXT"); },
       With(Banner(), {{8, RowWith(1, kScanLabel)},
                       {9, PathOf(80)},
                       {10, RowWith(1, kListingLabel + "DIR01.LST")},
                       {11, RowWith(1, kReportLabel + "NEW.TXT")}}),
       12, 1},
      {"scan path over 80 goes on into the row after",
       [](ScreenModel& s) { ShowOpeningScreen(s, PathOf(85), "DIR01.LST", "NEW.TXT"); },
       With(Banner(), {{8, RowWith(1, kScanLabel)},
                       {9, PathOf(85).substr(0, 80)},
                       {10, RowWith(1, PathOf(85).substr(80))},
                       {11, RowWith(1, kListingLabel + "DIR01.LST")},
                       {12, RowWith(1, kReportLabel + "NEW.TXT")}}),
       13, 1},
      {"three long paths of 124 in all end on row 12",
       [](ScreenModel& s) { ShowOpeningScreen(s, PathOf(47), PathOf(47), PathOf(30)); },
       With(Banner(), {{8, RowWith(1, kScanLabel)},
                       {9, RowWith(1, PathOf(47))},
                       {10, RowWith(1, kListingLabel)},
                       {11, RowWith(1, PathOf(47))},
                       {12, RowWith(1, kReportLabel + PathOf(30))}}),
       13, 1},
      {"listing of 0, first entry shows Working",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 0, 1); },
       With(With(Banner(), kShortArguments), {{15, RowWith(32, "Working")}}), 15, 39},
      {"listing of 0, second entry blanks",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 0, 2); },
       With(Banner(), kShortArguments), 15, 39},
      {"listing of 1 leaves Reading Data",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 1, 0); },
       With(With(Banner(), kShortArguments), {{15, field_row}}), 15, 44},
      {"listing of 1, first entry: eight blanks then Data",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 1, 1); },
       With(With(Banner(), kShortArguments), {{15, RowWith(40, "Data")}}), 15, 39},
      {"listing of 1, second entry: Working Data",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 1, 2); },
       With(With(Banner(), kShortArguments), {{15, RowWith(32, "Working Data")}}), 15, 39},
      {"listing of 1, third entry: eight blanks then Data",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 1, 3); },
       With(With(Banner(), kShortArguments), {{15, RowWith(40, "Data")}}), 15, 39},
      {"listing of 2 blanks the field",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 2, 0); },
       With(Banner(), kShortArguments), 15, 44},
      {"listing of 2, first entry shows Working",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 2, 1); },
       With(With(Banner(), kShortArguments), {{15, RowWith(32, "Working")}}), 15, 39},
      {"Work Completed covers the field",
       [](ScreenModel& s) { ShortOpening(s), Indicators(s, 1, 2), ShowCompletionMessage(s); },
       With(With(Banner(), kShortArguments), {{15, RowWith(32, "Work Completed")}}), 17, 1},
      {"a normal run: farewell on row 18, nothing scrolls",
       [](ScreenModel& s) {
         // These lengths put the last argument line on row 12, still clear of the field on row 15.
         ShowOpeningScreen(s, PathOf(47), PathOf(47), PathOf(30));
         // Eight turns in all end on blanks, with "Data" left in columns 40 to 43; the 14
         // characters of "Work Completed" must cover it.
         Indicators(s, 3, 5);
         ShowCompletionMessage(s);
         ShowFarewell(s);
       },
       With(Banner(), {{8, RowWith(1, kScanLabel)},
                       {9, RowWith(1, PathOf(47))},
                       {10, RowWith(1, kListingLabel)},
                       {11, RowWith(1, PathOf(47))},
                       {12, RowWith(1, kReportLabel + PathOf(30))},
                       {15, RowWith(32, "Work Completed")},
                       {18, RowWith(1, "Thank You For Using VELTO")}}),
       19, 1},
      {"the opening screen clears what was there",
       [](ScreenModel& s) {
         // The opening writes nothing on row 20, so only its Clear can remove this text.
         s.PlaceCursor(20, 5);
         s.WriteText("OLD");
         ShortOpening(s);
       },
       With(Banner(), kShortArguments), 11, 1},
      {"a line end on row 24 scrolls rows 1 to 24 and leaves row 25",
       [](ScreenModel& s) {
         s.WriteText("FIRST");
         s.LineEnd();
         s.WriteText("SECOND");
         s.PlaceCursor(24, 1);
         s.WriteText("BOTTOM");
         // Row 25 can be written but lies outside the area that NextRow moves, so this text must
         // stay while "BOTTOM" goes from row 24 to row 23.
         s.PlaceCursor(25, 1);
         s.WriteText("STATUS");
         // Column 10 shows that a line end also returns the cursor to column 1.
         s.PlaceCursor(24, 10);
         s.LineEnd();
       },
       {{1, RowWith(1, "SECOND")}, {23, RowWith(1, "BOTTOM")}, {25, RowWith(1, "STATUS")}},
       24,
       1,
       1},
      {"a character beyond column 80 of row 24 scrolls",
       [](ScreenModel& s) {
         s.PlaceCursor(24, 1);
         // Column 1 means no line end first; the 81st character wraps and causes the one scroll,
         // leaving 80 on row 23 and 5 on row 24.
         s.WriteText(Repeat('X', 85));
       },
       {{23, Repeat('X', 80)}, {24, RowWith(1, "XXXXX")}},
       24,
       6,
       1},
      {"a text longer than the rest of row 24 starts on a scrolled row",
       [](ScreenModel& s) {
         s.PlaceCursor(24, 75);
         // Only 6 columns are left from column 75, so the 10 characters are not split: the line
         // end scrolls first and the whole text starts in column 1.
         s.WriteText("0123456789");
       },
       {{24, RowWith(1, "0123456789")}},
       24,
       11,
       1},
      {"a text ending in column 80 leaves the cursor beyond it",
       [](ScreenModel& s) {
         s.PlaceCursor(3, 71);
         s.WriteText("0123456789");
       },
       {{3, RowWith(71, "0123456789")}},
       3,
       81},
      {"a further text after column 80 starts on the next row",
       [](ScreenModel& s) {
         s.PlaceCursor(3, 71);
         s.WriteText("0123456789");
         // With the cursor in column 81 the room is 0, so even one character takes the path that
         // ends the line first.
         s.WriteText("A");
       },
       {{3, RowWith(71, "0123456789")}, {4, RowWith(1, "A")}},
       4,
       2},
      {"an empty text beyond column 80 changes nothing",
       [](ScreenModel& s) {
         s.PlaceCursor(3, 71);
         s.WriteText("0123456789");
         // WriteText returns before it works out the room, so the pending wrap stays pending.
         s.WriteText("");
       },
       {{3, RowWith(71, "0123456789")}},
       3,
       81},
      {"a long text in column 1 is not moved down first",
       [](ScreenModel& s) {
         s.PlaceCursor(5, 1);
         s.WriteText(Repeat('Y', 90));
       },
       {{5, Repeat('Y', 80)}, {6, RowWith(1, Repeat('Y', 10))}},
       6,
       11},
      {"the stop's Break stands right after the indicator",
       [](ScreenModel& s) {
         ShortOpening(s);
         Indicators(s, 0, 1);
         // Teletype goes on at the cursor, here column 39 behind "Working"; there is no test
         // against the rest of the row as in WriteText.
         s.WriteTeletype("*Break*");
         s.WriteTeletype("\r\nHit any key to return to system");
       },
       With(With(Banner(), kShortArguments), {{15, RowWith(32, "Working*Break*")},
                                              {16, RowWith(1, "Hit any key to return to system")}}),
       16, 32},
      {"the stop's report below the argument lines",
       [](ScreenModel& s) {
         ShortOpening(s);
         // The opening leaves the cursor on row 11, so the leading CR LF leaves that row empty and
         // the report lands on row 12.
         s.WriteTeletype("\r\nFile not found in line 1\r\n");
       },
       With(With(Banner(), kShortArguments), {{12, RowWith(1, "File not found in line 1")}}), 13,
       1},
      {"teletype LF keeps the column and scrolls on row 24",
       [](ScreenModel& s) {
         s.PlaceCursor(24, 1);
         // LF alone keeps column 3, so "CD" stands in columns 3 and 4 of the row that the scroll
         // blanked.
         s.WriteTeletype("AB\nCD");
       },
       {{23, RowWith(1, "AB")}, {24, RowWith(3, "CD")}},
       24,
       5,
       1},
      {"teletype wraps after column 80 only on a further character",
       [](ScreenModel& s) {
         s.PlaceCursor(2, 79);
         s.WriteTeletype("AB");
         // CR finds the cursor still on row 2, in column 81, so "C" lands on row 3. A wrap made as
         // soon as column 80 was filled would put it on row 4.
         s.WriteTeletype("\r\nC");
       },
       {{2, RowWith(79, "AB")}, {3, RowWith(1, "C")}},
       3,
       2},
      {"teletype writes control bytes other than CR and LF as cells",
       [](ScreenModel& s) { s.WriteTeletype(std::string("\x07\x08\t", 3)); },
       {{1, RowWith(1, "\x07\x08\t")}},
       1,
       4},
  };
}

TEST(ScreenModelTest, CellsAndCursorAfterEachCase) {
  for (const ModelCase& test_case : ModelCases()) ExpectModelCase(test_case);
}

TEST(ScreenModelTest, IndicatorsTurnTheSharedFlag) {
  ScreenModel screen;
  bool progress_shown = false;
  ShowReadingIndicator(screen, progress_shown);
  EXPECT_TRUE(progress_shown);
  ShowWorkingIndicator(screen, progress_shown);
  EXPECT_FALSE(progress_shown);
  ShowWorkingIndicator(screen, progress_shown);
  EXPECT_TRUE(progress_shown);
}

TEST(ScreenModelTest, ClearBlanksEverythingAndHomesTheCursor) {
  ScreenModel screen;
  ShortOpening(screen);
  // The opening clears the screen itself, so the count is taken after it and only the next Clear
  // is measured.
  const std::uint64_t clears = screen.ClearCount();
  screen.Clear();
  // The comparison takes in the cursor as well as the cells, and a new frame has it at row 1,
  // column 1.
  EXPECT_EQ(screen.Frame(), ScreenFrame());
  EXPECT_EQ(screen.ClearCount(), clears + 1);
}

TEST(ScreenModelTest, PlacingTheCursorOffTheScreenIsIllegal) {
  // One step beyond each edge. Column 81 can be reached by writing up to column 80, but not by
  // placing the cursor.
  const int places[][2] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (const auto& place : places) {
    ScreenModel screen;
    try {
      screen.PlaceCursor(place[0], place[1]);
      // Reached only when PlaceCursor returns; the stop must arrive as an exception. The failure
      // does not end the loop, so the other places are still tried.
      ADD_FAILURE() << "no stop for " << place[0] << "," << place[1];
    } catch (const RunStop& stop) {
      EXPECT_EQ(Number(stop.error), Number(RunError::IllegalFunctionCall));
    }
  }
}

TEST(ScreenModelTest, EchoSeesTextsAndLineEndsButNotTeletype) {
  ScreenModel screen;
  std::string echoed;
  screen.SetEchoObserver([&](std::string_view bytes) { echoed += bytes; });
  screen.PlaceCursor(1, 75);
  screen.WriteText("0123456789");  // moved to the next row: the line end before it is echoed
  screen.WriteTeletype("\r\n*Break*");
  screen.Clear();
  screen.LineEnd();
  EXPECT_EQ(echoed, "\r\n0123456789\r\n");
}

// A text written in one piece lands and echoes as if put a character at a time, with the
// line end before it that a text longer than the rest of the row gets: wherever the cursor
// stands, whether it fits, ends in column 80, wraps or scrolls.
TEST(ScreenModelTest, ATextWrittenWholeIsItsCharactersOneByOne) {
  const struct {
    const char* name;
    int row;
    int column;  // 81: after a text that ended in column 80
    std::string text;
  } cases[] = {
      {"the indicator's field", 15, 32, "Reading Data"},
      {"its blanks", 15, 32, "            "},
      {"ends in column 80", 1, 69, "ABCDEFGHIJKL"},
      {"one too long: the next row", 1, 70, "ABCDEFGHIJKL"},
      {"after column 80", 3, 81, "X"},
      {"longer than a row, from column 1", 2, 1, PathOf(130)},
      {"longer than a row, from column 5", 2, 5, PathOf(90)},
      {"scrolls from row 24", 24, 75, "0123456789"},
      {"row 25 scrolls the text area", 25, 75, "0123456789"},
      {"fits on row 25", 25, 1, "ABC"},
      {"nothing", 7, 40, ""},
      {"nothing after column 80", 7, 81, ""},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ScreenModel screen;
    ScreenModel expected;
    for (ScreenModel* model : {&screen, &expected}) {
      // Fills row 1 and 20 columns of row 2, so that a scroll changes cells and not only the
      // count.
      model->WriteText(PathOf(100));  // rows to scroll
      if (test_case.column > kScreenColumns) {
        model->PlaceCursor(test_case.row, 1);
        // PlaceCursor refuses column 81, so a full row of 80 characters brings the cursor there.
        model->WriteTeletype(Repeat('-', kScreenColumns));
      } else {
        model->PlaceCursor(test_case.row, test_case.column);
      }
    }
    std::string echoed;
    // Set only after the preparation, so that its texts are not counted as echo.
    screen.SetEchoObserver([&](std::string_view bytes) { echoed += bytes; });
    screen.WriteText(test_case.text);

    const int room = kScreenColumns + 1 - test_case.column;
    // The same choice WriteText makes: 12 characters at column 70 have room for 11 and move, while
    // at column 69 they fit. An empty text in column 81 does not move, as 0 is not more than 0.
    const bool moves = test_case.column != 1 && static_cast<int>(test_case.text.size()) > room;
    if (moves) expected.LineEnd();
    // Teletype obeys CR and LF while WriteText puts them in cells, so a case's text must contain
    // neither for the two models to agree.
    expected.WriteTeletype(test_case.text);  // one character at a time
    EXPECT_EQ(screen.Frame(), expected.Frame());
    EXPECT_EQ(screen.ScrollCount(), expected.ScrollCount());
    EXPECT_EQ(echoed, (moves ? "\r\n" : "") + test_case.text);
  }
}

}  // namespace
}  // namespace velto
