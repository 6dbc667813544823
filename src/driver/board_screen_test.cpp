// A board run's screen: the model's rows, then the console screen over it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/screen_model.h"
#include "driver/screen_rows_testing.h"

namespace velto {
namespace {

// The label is 34 columns wide, so a path of 46 still ends at column 80 on the label's row; one of
// 47 would reach 81, which is the boundary the second case below tests.
const std::string kBoardLabel = "Board Areas                     - ";

// Keyed by screen row. With lays these rows over the banner's, so a case that starts from the
// short arguments only adds the rows it changes.
const std::map<int, std::string> kBoardArguments = {
    {8, RowWith(1, kBoardLabel + "/SRV/BBS/BOARD.TXT")},
    {9, RowWith(1, kReportLabel + "NEW.TXT")},
};

void BoardOpening(ScreenModel& screen) {
  ShowBoardOpeningScreen(screen, "/SRV/BBS/BOARD.TXT", "NEW.TXT");
}

// A progress row as it should read: the area part from column 1, the counts from column 41.
std::string ProgressRow(const std::string& area, const std::string& counts) {
  // Index 40 is column 41. As many characters are replaced as are put in, so the row keeps its
  // length and the blanks after the counts stay.
  return RowWith(1, area).replace(40, counts.size(), counts);
}

// A progress row of 37 of 200 areas, the tag and counts as given.
BoardProgress Progress(std::string_view tag, std::size_t done = 36, std::uint64_t files = 1234) {
  // The done count defaults to 36, one less than the area's number 37: the area being checked is
  // not yet counted.
  return {37, 200, tag, done, files};
}

// Each case gives its name, the calls that draw, the rows expected, then the cursor's row and
// column. "Area 37 of 200 - " takes 17 columns, so after GAMES the cursor stands in column 23, and
// after a tag cut to 22 letters in column 40.
std::vector<ModelCase> BoardCases() {
  return {
      {"board opening screen", BoardOpening, With(Banner(), kBoardArguments), 10, 1},
      {"a board path of 47 stands alone on row 9",
       [](ScreenModel& s) { ShowBoardOpeningScreen(s, PathOf(47), "NEW.TXT"); },
       With(Banner(), {{8, RowWith(1, kBoardLabel)},
                       {9, RowWith(1, PathOf(47))},
                       {10, RowWith(1, kReportLabel + "NEW.TXT")}}),
       11, 1},
      {"two paths of 80 end on row 11",
       [](ScreenModel& s) { ShowBoardOpeningScreen(s, PathOf(80), PathOf(80)); },
       With(Banner(), {{8, RowWith(1, kBoardLabel)},
                       {9, PathOf(80)},
                       {10, RowWith(1, kReportLabel)},
                       {11, PathOf(80)}}),
       12, 1},
      {"a path over 80 shows its last 77 behind dots, on one row",
       [](ScreenModel& s) { ShowBoardOpeningScreen(s, PathOf(300), PathOf(81)); },
       With(Banner(), {{8, RowWith(1, kBoardLabel)},
                       {9, "..." + PathOf(300).substr(223)},
                       {10, RowWith(1, kReportLabel)},
                       {11, "..." + PathOf(81).substr(4)}}),
       12, 1},
      {"the progress row, the cursor behind the area",
       [](ScreenModel& s) { BoardOpening(s), ShowBoardProgress(s, Progress("GAMES")); },
       With(With(Banner(), kBoardArguments),
            {{13, ProgressRow("Area 37 of 200 - GAMES", "Areas Done 36 - Files 1234")}}),
       13, 23},
      {"a shorter tag blanks the longer one's rest",
       [](ScreenModel& s) {
         // Both parts of the row shrink here, the tag from 15 letters to 5 and the file count from
         // 1234 to 5, so leftovers of either would show.
         BoardOpening(s);
         ShowBoardProgress(s, Progress("UPLOADS_AND_NEW"));
         ShowBoardProgress(s, Progress("DOORS", 37, 5));
       },
       With(With(Banner(), kBoardArguments),
            {{13, ProgressRow("Area 37 of 200 - DOORS", "Areas Done 37 - Files 5")}}),
       13, 23},
      {"a tag too long for its part is cut at column 39",
       [](ScreenModel& s) { BoardOpening(s), ShowBoardProgress(s, Progress(Repeat('T', 30))); },
       With(With(Banner(), kBoardArguments),
            {{13,
              ProgressRow("Area 37 of 200 - " + Repeat('T', 22), "Areas Done 36 - Files 1234")}}),
       13, 40},
      {"the largest counts stay on the row, column 80 free",
       [](ScreenModel& s) {
         BoardOpening(s);
         // Twenty digits where std::size_t has 64 bits, which the expected row takes for granted.
         // The area part is cut after 39 columns, inside the second number; the counts from column
         // 41 reach "Files" in column 79, and the file number, which would begin in column 81, is
         // dropped.
         const std::size_t most = static_cast<std::size_t>(-1);
         ShowBoardProgress(s, {most, most, "GAMES", most, static_cast<std::uint64_t>(-1)});
       },
       With(With(Banner(), kBoardArguments),
            {{13, ("Area 18446744073709551615 of 1844674407 Areas Done 18446744073709551615 - "
                   "Files ")}}),
       13, 40},
      {"the closing messages below the progress row, nothing scrolls",
       [](ScreenModel& s) {
         // The opening screen at its longest, both paths on rows of their own down to row 11. The
         // progress row is still 13, as after the short arguments, so the messages below it have
         // fixed rows too.
         ShowBoardOpeningScreen(s, PathOf(80), PathOf(80));
         ShowBoardProgress(s, Progress("GAMES"));
         ShowCompletionMessage(s);
         ShowFarewell(s);
       },
       With(Banner(), {{8, RowWith(1, kBoardLabel)},
                       {9, PathOf(80)},
                       {10, RowWith(1, kReportLabel)},
                       {11, PathOf(80)},
                       {13, ProgressRow("Area 37 of 200 - GAMES", "Areas Done 36 - Files 1234")},
                       {15, RowWith(32, "Work Completed")},
                       {18, RowWith(1, "Thank You For Using VELTO")}}),
       19, 1},
  };
}

TEST(BoardScreenTest, CellsAndCursorAfterEachCase) {
  for (const ModelCase& test_case : BoardCases()) ExpectModelCase(test_case);
}

// The board's screen shows a path whole up to a row, else its tail, never half a character.
TEST(BoardScreenTest, ABoardScreenPathTakesOneRowAtMost) {
  // One byte for the slash and two for each letter make every letter begin at an odd offset. The
  // last 77 of the 101 bytes would begin at offset 24, the second byte of a letter.
  std::string cyrillic = "/";
  for (int i = 0; i < 50; ++i) cyrillic += "\xD0\x94";  // 101 bytes
  // The cut moves on to offset 25, which leaves 76 bytes, 38 whole letters; with the dots the row
  // holds 79 bytes, not 80.
  std::string cyrillic_tail = "...";
  for (int i = 0; i < 38; ++i) cyrillic_tail += "\xD0\x94";
  const struct {
    const char* name;
    std::string shown;
    std::string expected;
  } cases[] = {
      {"empty", "", ""},
      {"short", "NEW.TXT", "NEW.TXT"},
      {"a row", PathOf(80), PathOf(80)},
      {"one over", PathOf(81), "..." + PathOf(81).substr(4)},
      {"far over", PathOf(4000), "..." + PathOf(4000).substr(3923)},
      {"cut where a character begins", cyrillic, cyrillic_tail},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(BoardScreenPath(test_case.shown), test_case.expected);
    // The limit is counted in bytes, so a path in two-byte letters fills fewer columns than one in
    // plain letters.
    EXPECT_LE(BoardScreenPath(test_case.shown).size(), 80u);
  }
}

}  // namespace
}  // namespace velto
