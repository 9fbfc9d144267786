// The 80x25 colour text screen: cells of a code page 437 character and a
// colour pair, the current colours and the cursor.
#ifndef TALNO_PLATFORM_TERMINAL_SCREEN_MODEL_H_
#define TALNO_PLATFORM_TERMINAL_SCREEN_MODEL_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace talno {

struct Cell {
  uint8_t ch = ' ';
  uint8_t foreground = 7;  // 0 to 15
  uint8_t background = 0;  // 0 to 7
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Every cell a blank in the current colours; cursor to (1, 1).
  void Clear();
  // Column 1 to 80, row 1 to 25; a position off the screen is ignored.
  void MoveCursor(int column, int row);
  void SetForeground(int colour) { foreground_ = colour & 15; }
  void SetBackground(int colour) { background_ = colour & 7; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // Puts the bytes at the cursor in the current colours, moving right; a
  // character in column 80 moves the cursor to column 1 of the next row,
  // and moving below row 25 scrolls the screen up one row.
  void Write(std::string_view bytes);
  void Put(uint8_t ch);
  // Carriage return and line feed.
  void LineEnd();
  // A blank in the current colours at (column, row); the cursor stays.
  void Blank(int column, int row);

  const Cell& At(int column, int row) const {
    return cells_[row - 1][column - 1];
  }
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  // Counts changes (writes, clears, scrolls, cursor moves), for repainting.
  uint64_t version() const { return version_; }
  // How many rows have scrolled off the top so far.
  uint64_t scroll_count() const { return scrolls_; }

 private:
  void NextRow();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int column_ = 1;
  int row_ = 1;
  uint8_t foreground_ = 7;
  uint8_t background_ = 0;
  uint64_t version_ = 0;
  uint64_t scrolls_ = 0;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_SCREEN_MODEL_H_
