/*
 * Holds the screen as a grid of rows, with Write feeding Put, and Put and LineEnd sharing NextRow
 * for the scroll.
 */
#include "platform/terminal/screen_model.h"

#include <algorithm>

namespace talno {

void ScreenModel::Clear() {
  const Cell blank{' ', foreground_, background_};
  for (auto& row : cells_) row.fill(blank);
  column_ = 1;
  row_ = 1;
  ++version_;
}

void ScreenModel::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
  ++version_;
}

void ScreenModel::Put(uint8_t ch) {
  cells_[row_ - 1][column_ - 1] = Cell{ch, foreground_, background_};
  // The wrap is immediate: a character put at (80, 25) ends up at (80, 24), with the cursor at (1,
  // 25).
  if (++column_ > kColumns) {
    column_ = 1;
    NextRow();
  }
  ++version_;
}

void ScreenModel::Write(std::string_view bytes) {
  for (char c : bytes) Put(static_cast<uint8_t>(c));
}

void ScreenModel::LineEnd() {
  column_ = 1;
  NextRow();
  ++version_;
}

void ScreenModel::Blank(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  cells_[row - 1][column - 1] = Cell{' ', foreground_, background_};
  ++version_;
}

// Leaves version_ to its callers, which raise it once per call.
void ScreenModel::NextRow() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // Copying forward is right for this overlap, since each row is read before it is overwritten.
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_[kRows - 1].fill(Cell{' ', foreground_, background_});
  ++scrolls_;
}

}  // namespace talno
