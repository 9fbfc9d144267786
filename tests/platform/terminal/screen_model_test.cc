// The 80x25 screen: writes in the current colours, the wrap at column 80, the
// scroll below row 25, clearing and cursor moves.
#include "platform/terminal/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace talno {
namespace {

// Checks ScreenModel against small screens whose cells can be worked out by hand. Each test builds
// its own model, puts the cursor and colours in place first, because a write uses both as they
// stand, and then reads back cells, cursor or scroll count. Columns and rows count from 1. RowText
// gives a row's characters without trailing blanks, so an all-blank row comes back as an empty
// string, and colours have to be checked separately through At.
std::string RowText(const ScreenModel& screen, int row) {
  std::string text;
  for (int column = 1; column <= ScreenModel::kColumns; ++column) {
    text += static_cast<char>(screen.At(column, row).ch);
  }
  const size_t end = text.find_last_not_of(' ');
  return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

TEST(ScreenModelTest, ACharacterInColumn80WrapsToTheNextRow) {
  ScreenModel screen;
  screen.SetForeground(14);
  screen.SetBackground(4);
  // Two cells are left in the row: a and b fill columns 79 and 80, and c opens row 4, which leaves
  // the cursor at column 2.
  screen.MoveCursor(79, 3);
  screen.Write("abc");
  EXPECT_EQ(screen.At(79, 3), (Cell{'a', 14, 4}));
  EXPECT_EQ(screen.At(80, 3), (Cell{'b', 14, 4}));
  EXPECT_EQ(screen.At(1, 4), (Cell{'c', 14, 4}));
  EXPECT_EQ(screen.cursor_column(), 2);
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.scroll_count(), 0u);
}

TEST(ScreenModelTest, MovingBelowRow25ScrollsInABlankRowInTheCurrentColours) {
  ScreenModel screen;
  screen.Write("first");
  screen.MoveCursor(1, 2);
  screen.Write("second");
  screen.MoveCursor(1, 25);
  screen.Write("last");
  screen.SetForeground(3);
  screen.SetBackground(7);

  screen.LineEnd();  // by a line end
  EXPECT_EQ(screen.scroll_count(), 1u);
  EXPECT_EQ(RowText(screen, 1), "second");
  EXPECT_EQ(RowText(screen, 24), "last");
  EXPECT_EQ(screen.At(1, 24).background, 0);  // moved rows keep their colours
  for (int column = 1; column <= ScreenModel::kColumns; ++column) {
    ASSERT_EQ(screen.At(column, 25), (Cell{' ', 3, 7})) << column;
  }
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 25);

  screen.MoveCursor(80, 25);  // and by a character in column 80
  // Filling column 80 wraps at once instead of waiting for the next character, so x has already
  // moved up to row 24 when it is read back.
  screen.Put('x');
  EXPECT_EQ(screen.scroll_count(), 2u);
  EXPECT_EQ(RowText(screen, 23), "last");
  EXPECT_EQ(screen.At(80, 24), (Cell{'x', 3, 7}));
  EXPECT_EQ(RowText(screen, 25), "");
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST(ScreenModelTest, ClearFillsTheCurrentColoursAndHomesTheCursor) {
  ScreenModel screen;
  screen.MoveCursor(10, 10);
  screen.Write("text");
  // The colours change only after the text is written, so a cell the clear missed would show by
  // its colours even if it were blank.
  screen.SetForeground(15);
  screen.SetBackground(7);
  screen.Clear();
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      ASSERT_EQ(screen.At(column, row), (Cell{' ', 15, 7}))
          << column << "," << row;
    }
  }
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(ScreenModelTest, APositionOffTheScreenIsIgnored) {
  ScreenModel screen;
  screen.MoveCursor(5, 6);
  // Each position is one step past one edge. The first pair is spelled out because it fixes the
  // element type for the braced ones.
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    screen.MoveCursor(column, row);
    screen.Blank(column, row);
  }
  EXPECT_EQ(screen.cursor_column(), 5);
  EXPECT_EQ(screen.cursor_row(), 6);
}

TEST(ScreenModelTest, BlankKeepsTheCursorEvenInTheLastCell) {
  ScreenModel screen;
  screen.MoveCursor(80, 25);
  // Put in this cell would wrap and scroll, as the scroll test shows; Blank must do neither.
  screen.Blank(80, 25);
  EXPECT_EQ(screen.scroll_count(), 0u);
  EXPECT_EQ(screen.cursor_column(), 80);
  EXPECT_EQ(screen.cursor_row(), 25);
}

}  // namespace
}  // namespace talno
