/*
 * Holds only numbers, no entries: the caller reports the count and the window height and draws
 * from top() on. Changes end in KeepInSight, which restores the rule that the selection lies
 * inside the window and that the window does not run past the end needlessly.
 */
#include "ui/scrolling_list.h"

#include <algorithm>

namespace talno {

void ScrollingList::SetCount(int count) {
  count_ = std::max(count, 0);
  Select(selected_);
}

void ScrollingList::SetWindowRows(int rows) {
  rows_ = std::max(rows, 1);
  KeepInSight();
}

void ScrollingList::Select(int index) {
  selected_ = std::clamp(index, 0, std::max(count_ - 1, 0));
  KeepInSight();
}

bool ScrollingList::Take(Key key) {
  if (key.code != 0) return false;
  switch (key.scan) {
    case scan::kUp:
      Select(selected_ - 1);
      return true;
    case scan::kDown:
      Select(selected_ + 1);
      return true;
    case scan::kPageUp:
      // The window moves a page with the selection, as far as it can.
      top_ = std::max(top_ - rows_, 0);
      // From top 10 and selection 12, a page of 5 gives 5 and 7: the same row of the window.
      Select(selected_ - rows_);
      return true;
    case scan::kPageDown:
      top_ = std::clamp(top_ + rows_, 0, std::max(count_ - rows_, 0));
      Select(selected_ + rows_);
      return true;
    case scan::kHome:
      Select(0);
      return true;
    case scan::kEnd:
      Select(count_ - 1);
      return true;
    default:
      return false;
  }
}

void ScrollingList::KeepInSight() {
  if (selected_ < top_) top_ = selected_;
  // With 5 rows, top 0 and selection 7, top becomes 3 and the selection shows in the last row.
  if (selected_ >= top_ + rows_) top_ = selected_ - rows_ + 1;
  top_ = std::clamp(top_, 0, std::max(count_ - rows_, 0));
}

}  // namespace talno
