#pragma once
// For the screen's tests: rows as they should read, the opening screen's texts, and a table
// case of the model: what a run of writes leaves in every row and where the cursor stands.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "driver/screen_model.h"

namespace velto {

// The 80 cells of a row of the screen.
inline std::string_view RowOf(const ScreenModel& screen, int row) {
  return std::string_view(screen.Frame().cells.data() + (row - 1) * kScreenColumns, kScreenColumns);
}

// A row as it should read: `text` from `column`, blanks elsewhere.
inline std::string RowWith(int column, const std::string& text) {
  std::string row(kScreenColumns, ' ');
  row.replace(column - 1, text.size(), text);
  return row;
}

inline std::string Repeat(char character, int count) {
  return std::string(count, character);
}

// A path of `length` characters: C:\ then letters, so every cell shows where it landed.
inline std::string PathOf(int length) {
  std::string path = "C:\\";
  for (int i = 0; static_cast<int>(path.size()) < length; ++i)
    path += static_cast<char>('A' + i % 26);
  return path;
}

inline const std::string kTitle = Repeat(' ', 18) + "Trovant To RBBS Files Directory";
inline const std::string kVersion = Repeat(' ', 28) + "Version 1.01 - 05/15/90";
inline const std::string kNotice = Repeat(' ', 26) + "(c) 2026 The VELTO developers";
inline const std::string kScanLabel = "Checking DOS Directory          - ";
inline const std::string kListingLabel = "To RBBS Files Directory Listing - ";
inline const std::string kReportLabel = "Output File                     - ";

// The banner rows every opening screen has.
inline std::map<int, std::string> Banner() {
  return {{1, RowWith(1, kTitle)}, {3, RowWith(1, kVersion)}, {4, RowWith(1, kNotice)}};
}

inline std::map<int, std::string> With(std::map<int, std::string> rows,
                                       const std::map<int, std::string>& more) {
  for (const auto& [row, text] : more) rows[row] = text;
  return rows;
}

// One case of the model's table.
struct ModelCase {
  const char* name;
  std::function<void(ScreenModel&)> run;
  std::map<int, std::string> rows;  // rows not named are blank
  int cursor_row;
  int cursor_column;
  std::uint64_t scrolls = 0;
};

// The rows and the cursor a case leaves.
inline void ExpectModelCase(const ModelCase& test_case) {
  SCOPED_TRACE(test_case.name);
  ScreenModel screen;
  test_case.run(screen);
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto expected = test_case.rows.find(row);
    EXPECT_EQ(std::string(RowOf(screen, row)),
              expected == test_case.rows.end() ? Repeat(' ', 80) : expected->second)
        << "row " << row;
  }
  EXPECT_EQ(screen.CursorRow(), test_case.cursor_row);
  EXPECT_EQ(screen.CursorColumn(), test_case.cursor_column);
  EXPECT_EQ(screen.ScrollCount(), test_case.scrolls);
}

}  // namespace velto
