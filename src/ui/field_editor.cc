/*
 * Keeps a text and a cursor between 0 and the text's length, and changes both one key at a time.
 * The caller passes a key to Take, acts on the result, then calls Draw and after it PlaceCursor
 * with the same geometry, because Draw leaves the console's cursor behind its last cell. Text
 * wraps by cell count alone, not at words.
 */
#include "ui/field_editor.h"

#include <algorithm>
#include <utility>

namespace talno {

FieldEditor::FieldEditor(std::string text, size_t max_length)
    : text_(std::move(text)), cursor_(text_.size()), max_length_(max_length) {}

FieldEditor::Edit FieldEditor::Take(Key key) {
  if (key.Printable()) {
    // A starting text already over the limit is kept whole; it only refuses typing until enough is
    // deleted.
    if (text_.size() >= max_length_) return Edit::kFull;
    text_.insert(cursor_++, 1, static_cast<char>(key.code));
    return Edit::kChanged;
  }
  if (key.code == kKeyBackspace) {
    // Nothing stands before the cursor, yet the key counts as taken, so the caller does not handle
    // it as a foreign one.
    if (cursor_ == 0) return Edit::kMoved;
    text_.erase(--cursor_, 1);
    return Edit::kChanged;
  }
  if (key.code != 0) return Edit::kNotMine;
  switch (key.scan) {
    case scan::kLeft:
      if (cursor_ > 0) --cursor_;
      return Edit::kMoved;
    case scan::kRight:
      if (cursor_ < text_.size()) ++cursor_;
      return Edit::kMoved;
    case scan::kHome:
      cursor_ = 0;
      return Edit::kMoved;
    case scan::kEnd:
      cursor_ = text_.size();
      return Edit::kMoved;
    case scan::kDel:
      if (cursor_ == text_.size()) return Edit::kMoved;
      text_.erase(cursor_, 1);
      return Edit::kChanged;
    default:
      return Edit::kNotMine;
  }
}

void FieldEditor::Draw(Console& console, int column, int row, int width,
                       int rows) const {
  const auto cells = static_cast<size_t>(width);
  for (int line = 0; line < rows; ++line) {
    const size_t from = static_cast<size_t>(line) * cells;
    std::string part =
        from < text_.size() ? text_.substr(from, cells) : std::string();
    part.resize(cells, ' ');
    console.GotoXY(column, row + line);
    console.Write(part);
  }
}

void FieldEditor::PlaceCursor(Console& console, int column, int row, int width,
                              int rows) const {
  // After the last cell of the last row the cursor stands just past it.
  const auto cells = static_cast<size_t>(width);
  const size_t line = std::min(cursor_ / cells, static_cast<size_t>(rows - 1));
  // With 2 rows of 10 cells and the cursor at 20, line is held at 1 and within becomes 10, one
  // cell past the row.
  const size_t within = cursor_ - line * cells;
  console.GotoXY(column + static_cast<int>(within),
                 row + static_cast<int>(line));
}

}  // namespace talno
