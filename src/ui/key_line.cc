/*
 * Lays the key names out from left to right in one screen row, keeping a running column. WriteCell
 * does the writing and the padding, so whatever stood in the row before is overwritten without
 * clearing it first. A name that does not fit ends the line, and the ones after it are dropped
 * too.
 */
#include "ui/key_line.h"

#include <algorithm>
#include <string>

#include "ui/box_rows.h"

namespace talno {
namespace {

constexpr int kKeyColour = 4, kWordColour = 0, kLineBackground = 7;

}  // namespace

void WriteKeyLine(Console& console, std::initializer_list<KeyName> keys) {
  const int foreground = console.screen().foreground();
  const int background = console.screen().background();
  console.TextBackground(kLineBackground);
  int column = 1;
  for (const KeyName& name : keys) {
    // One blank after the key and two after the word: "F1" and "Keys" take 2 + 4 + 3 = 9 cells.
    const int width = static_cast<int>(name.key.size() + name.does.size()) + 3;
    if (column + width - 3 > kRowWidth) break;  // the last needs no gap
    console.TextColor(kKeyColour);
    WriteCell(console, column, kKeyLineRow, name.key,
              static_cast<int>(name.key.size()) + 1);
    console.TextColor(kWordColour);
    const int after = column + static_cast<int>(name.key.size()) + 1;
    WriteCell(console, after, kKeyLineRow, name.does,
              std::min(static_cast<int>(name.does.size()) + 2,
                       kRowWidth - after + 1));
    column += width;
  }
  // After a word that ends at column 79, column is already 82 and nothing is left to blank.
  if (column <= kRowWidth) {
    WriteCell(console, column, kKeyLineRow, {}, kRowWidth - column + 1);
  }
  console.TextColor(foreground);
  console.TextBackground(background);
}

void WriteCell(Console& console, int column, int row, std::string_view text,
               int width) {
  std::string cell(text.substr(0, static_cast<size_t>(width)));
  cell.resize(static_cast<size_t>(width), ' ');
  console.GotoXY(column, row);
  console.Write(cell);
}

}  // namespace talno
