#pragma once
// For tests: a tiny VT100 terminal that takes what the screen writer sends and shows the
// cells, the cursor, and every liberty taken (a raw control byte, an unknown sequence, a
// glyph drawn with autowrap on, a wrap or scroll of the terminal's own).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

class Vt100TestTerminal {
 public:
  Vt100TestTerminal(int columns, int rows)
      : columns_(columns), rows_(rows), cells_(rows, std::u32string(columns, U' ')) {}

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        i = Sequence(bytes, i);
      } else if (byte < 0x20 || byte == 0x7f) {
        Fault("raw control byte " + std::to_string(byte));
        ++i;
      } else {
        i = Glyph(bytes, i);
      }
    }
  }

  char32_t At(int row, int column) const { return cells_[row - 1][column - 1]; }
  int CursorRow() const { return row_; }
  // The column the next glyph goes to; one beyond the last while a wrap is pending.
  int CursorColumn() const { return column_; }
  bool Autowrap() const { return autowrap_; }
  const std::vector<std::string>& Faults() const { return faults_; }

 private:
  void Fault(std::string what) { faults_.push_back(std::move(what)); }

  // ESC [ parameters final: CUP, ED 2, SGR and autowrap on/off; anything else is a fault.
  std::size_t Sequence(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      Fault("lone escape");
      return i + 1;
    }
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end == bytes.size()) {
      Fault("unfinished sequence");
      return end;
    }
    const std::string parameters(bytes.substr(i + 2, end - i - 2));
    const char final = bytes[end];
    if (final == 'H') {
      MoveCursor(parameters);
    } else if (final == 'J' && parameters == "2") {
      for (auto& row : cells_) row.assign(columns_, U' ');
    } else if (final == 'm' && (parameters.empty() || parameters == "0")) {
    } else if ((final == 'l' || final == 'h') && parameters == "?7") {
      autowrap_ = final == 'h';
    } else {
      Fault("unknown sequence " + parameters + final);
    }
    return end + 1;
  }

  void MoveCursor(const std::string& parameters) {
    int row = 1;
    int column = 1;
    if (!parameters.empty()) {
      const std::size_t semicolon = parameters.find(';');
      row = std::stoi(parameters.substr(0, semicolon));
      column = semicolon == std::string::npos ? 1 : std::stoi(parameters.substr(semicolon + 1));
    }
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
      Fault("cursor moved off the terminal");
    }
    row_ = std::clamp(row, 1, rows_);
    column_ = std::clamp(column, 1, columns_);
  }

  std::size_t Glyph(std::string_view bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || i + length > bytes.size()) {
      Fault("bad UTF-8");
      return i + 1;
    }
    char32_t glyph = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) glyph = (glyph << 6) | (bytes[i + k] & 0x3f);
    Put(glyph);
    return i + length;
  }

  void Put(char32_t glyph) {
    if (autowrap_) Fault("glyph drawn with autowrap on");
    if (column_ > columns_) {
      Fault("terminal wrapped");
      column_ = 1;
      if (row_ == rows_) {
        Fault("terminal scrolled");
      } else {
        ++row_;
      }
    }
    cells_[row_ - 1][column_ - 1] = glyph;
    // With autowrap off the cursor sticks at the last column.
    if (column_ < columns_ || autowrap_) ++column_;
  }

  int columns_;
  int rows_;
  std::vector<std::u32string> cells_;
  int row_ = 1;
  int column_ = 1;
  bool autowrap_ = true;
  std::vector<std::string> faults_;
};

}  // namespace velto
