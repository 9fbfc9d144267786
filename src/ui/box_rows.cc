/*
 * Builds the framed rows as strings with one byte to a cell; Fill and FramedRow put their text in
 * through Place, which turns 1-based columns into offsets.
 */
#include "ui/box_rows.h"

namespace talno {

void Place(std::string& row, int column, std::string_view text) {
  const auto start = static_cast<size_t>(column - 1);
  // Text running past the end lengthens the row: 5 characters at column 78 make it 82 long.
  if (row.size() < start + text.size()) row.resize(start + text.size(), ' ');
  row.replace(start, text.size(), text);
}

void Place(std::string& row, int column, char ch) {
  Place(row, column, std::string_view(&ch, 1));
}

void Fill(std::string& row, int first, int last, char fill) {
  Place(row, first, std::string(static_cast<size_t>(last - first + 1), fill));
}

std::string FramedRow(int column, std::string_view text) {
  std::string row(kRowWidth, ' ');
  row.front() = kDoubleVertical;
  row.back() = kDoubleVertical;
  if (column > 0) Place(row, column, text);
  return row;
}

std::string DoubleRule(char left, char right) {
  std::string row(kRowWidth, kDoubleHorizontal);
  row.front() = left;
  row.back() = right;
  return row;
}

}  // namespace talno
