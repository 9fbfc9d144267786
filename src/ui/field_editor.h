// A one-line text field edited in place: the cursor keys, Home, End,
// Backspace and Del as in any editor, typing inserts at the cursor up to the
// field's limit. The text is code page 437 bytes, never a control code.
#ifndef TALNO_UI_FIELD_EDITOR_H_
#define TALNO_UI_FIELD_EDITOR_H_

#include <cstddef>
#include <string>

#include "platform/terminal/console.h"
#include "ui/keys.h"

namespace talno {

class FieldEditor {
 public:
  // The cursor starts after the last character.
  FieldEditor(std::string text, size_t max_length);

  enum class Edit { kChanged, kMoved, kFull, kNotMine };
  // Takes an editing key. kFull: a character did not fit; kNotMine: a key
  // the field does not use (Enter, Esc, Up, a function key, ...).
  Edit Take(Key key);

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }
  size_t max_length() const { return max_length_; }

  // Draws the text from (column, row) over `rows` rows of `width` cells,
  // blanks after it, in the console's colours; leaves the cursor out.
  void Draw(Console& console, int column, int row, int width, int rows) const;
  // The screen position of the cursor in a field drawn as above.
  void PlaceCursor(Console& console, int column, int row, int width,
                   int rows) const;

 private:
  std::string text_;
  size_t cursor_;
  size_t max_length_;
};

}  // namespace talno

#endif  // TALNO_UI_FIELD_EDITOR_H_
