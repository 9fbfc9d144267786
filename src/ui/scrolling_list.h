// Where a scrolling list stands: how many entries, which one is selected and
// which one shows in the top row of its window. Up, Down, PgUp, PgDn, Home
// and End move the selection; the window follows it.
#ifndef TALNO_UI_SCROLLING_LIST_H_
#define TALNO_UI_SCROLLING_LIST_H_

#include "ui/keys.h"

namespace talno {

class ScrollingList {
 public:
  explicit ScrollingList(int window_rows) : rows_(window_rows) {}

  // A new entry count (after a change): the selection stays where it was,
  // or on the last entry when that one is gone.
  void SetCount(int count);
  // A new window height; the selection stays in sight.
  void SetWindowRows(int rows);
  // Selects entry `index` (0-based), clamped to the list.
  void Select(int index);
  // Takes a moving key; false for any other key.
  bool Take(Key key);

  int count() const { return count_; }
  int selected() const { return selected_; }  // 0 when the list is empty
  int top() const { return top_; }
  int window_rows() const { return rows_; }

 private:
  void KeepInSight();

  int rows_;
  int count_ = 0;
  int selected_ = 0;
  int top_ = 0;
};

}  // namespace talno

#endif  // TALNO_UI_SCROLLING_LIST_H_
