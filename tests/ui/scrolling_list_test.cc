/*
 * Feeds keys and count changes to a ScrollingList and checks the selected index and top row; the
 * table's steps share one list, so each expected pair builds on the step before.
 */
#include "ui/scrolling_list.h"

#include <gtest/gtest.h>

namespace talno {
namespace {

Key Scan(uint8_t code) { return Key{0, code}; }

TEST(ScrollingListTest, MovingKeysKeepTheSelectionInTheWindow) {
  struct Step {
    uint8_t scan;
    int selected;
    // The largest top is 50 - 19 = 31, so Page Down from top 19 stops there, not at 38.
    int top;
  };
  // 50 entries in a window of 19 rows.
  const Step steps[] = {
      {scan::kUp, 0, 0},         {scan::kDown, 1, 0},
      {scan::kPageDown, 20, 19}, {scan::kPageDown, 39, 31},
      {scan::kPageDown, 49, 31}, {scan::kDown, 49, 31},
      {scan::kPageUp, 30, 12},   {scan::kHome, 0, 0},
      {scan::kEnd, 49, 31},      {scan::kUp, 48, 31},
  };
  ScrollingList list(19);
  list.SetCount(50);
  for (const Step& step : steps) {
    EXPECT_TRUE(list.Take(Scan(step.scan)));
    EXPECT_EQ(list.selected(), step.selected) << "scan " << int{step.scan};
    EXPECT_EQ(list.top(), step.top) << "scan " << int{step.scan};
  }
  EXPECT_FALSE(list.Take(Key{'x', 0}));
  EXPECT_FALSE(list.Take(Scan(scan::kF1)));
}

TEST(ScrollingListTest, AShorterListKeepsTheSelectionOnAnEntryThatIsLeft) {
  ScrollingList list(5);
  list.SetCount(10);
  list.Select(9);
  list.SetCount(4);
  EXPECT_EQ(list.selected(), 3);
  EXPECT_EQ(list.top(), 0);
  list.SetCount(0);
  EXPECT_EQ(list.selected(), 0);
  // End is taken even with no entries, and the index stays 0 rather than becoming -1.
  EXPECT_TRUE(list.Take(Scan(scan::kEnd)));
  EXPECT_EQ(list.selected(), 0);
}

}  // namespace
}  // namespace talno
