// The key line in row 25 of a full-screen editor: each key's name in red
// and what it does in black, on light grey. Column 80 is never written, so
// the screen does not scroll.
#ifndef TALNO_UI_KEY_LINE_H_
#define TALNO_UI_KEY_LINE_H_

#include <initializer_list>
#include <string_view>

#include "platform/terminal/console.h"

namespace talno {

struct KeyName {
  std::string_view key;   // "F1", "Tab", ...
  std::string_view does;  // "Keys", "Kind", ...
};

inline constexpr int kKeyLineRow = 25;

// Writes the keys one after the other, two blanks apart, and blanks to
// column 79; leaves the colours as they were.
void WriteKeyLine(Console& console, std::initializer_list<KeyName> keys);

// Writes `text` from (column, row) cut or padded to `width` cells.
void WriteCell(Console& console, int column, int row, std::string_view text,
               int width);

}  // namespace talno

#endif  // TALNO_UI_KEY_LINE_H_
