/*
 * Runs the main menu against scripted keys and checks its picture, its colours and the screens its
 * items lead to. Each call of RunMenu enters the menu from the start, while the screen and the
 * count of keys read carry over from one run to the next within a test. A run that uses up its
 * keys ends waiting for another, which lets a test inspect whichever screen is then showing.
 * ExpectMainMenu compares the whole picture and so also serves to detect a redraw.
 */
#include <string>

#include "shell/menus.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// clang-format off
const char* const kMainMenuRows[] = {
    "╔═════════════════════════════════════════════════════════════════════════════╗",
    "║                         ┌─────────────────────────┐                         ║",
    "║                         │     M A I N  M E N U    │                         ║",
    "║                         └─────────────────────────┘                         ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║    1,  MULTIPLE CHOICE                                                      ║",
    "║                                                                             ║",
    "║    2,  TRUE and FALSE                                                       ║",
    "║                                                                             ║",
    "║    3,  HEADER MAKER                                                         ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║    5,  EXIT TO DOS                                                          ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "╚═════════════════════════════════════════════════════════════════════════════╝",
};
// clang-format on

class MainMenuTest : public ScreenTest {
 protected:
  RunResult RunMenu() { return Run(MainMenu); }

  // The table starts at index 0 and screen rows at 1, hence the `row - 1`. Row 25 lies below the
  // frame and is checked apart.
  void ExpectMainMenu() {
    for (int row = 1; row <= 24; ++row) {
      EXPECT_TRUE(RowIs(row, kMainMenuRows[row - 1]));
    }
    EXPECT_TRUE(RowIs(25, ""));
    EXPECT_TRUE(CursorAt(1, 4));
  }
};

TEST_F(MainMenuTest, DrawsFrameItemsAndDarkGreyTitle) {
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  ExpectMainMenu();
  for (int row = 1; row <= 24; ++row) {
    // Row 3 holds the title in its own colour and is checked in three pieces below.
    if (row == 3) continue;
    EXPECT_TRUE(ColoursAre(row, 1, 79, 15, 7));
  }
  EXPECT_TRUE(ColoursAre(3, 1, 30, 15, 7));
  // Columns 31 to 48 are 18 cells: two blanks and the 16 characters of the spaced title, whose
  // first letter stands in column 33.
  EXPECT_TRUE(ColoursAre(3, 31, 48, 8, 7));
  EXPECT_TRUE(ColoursAre(3, 49, 79, 15, 7));
  // Cleared in the colours in force before the menu: the console's initial
  // ones, kept where the frame does not reach.
  EXPECT_TRUE(ColoursAre(12, 80, 80, 7, 0));
  EXPECT_TRUE(ColoursAre(25, 1, 80, 7, 0));
}

TEST_F(MainMenuTest, FiveLeavesTheMenuOnTheScreen) {
  Type("5");
  EXPECT_EQ(RunMenu().outcome, Outcome::kReturned);
  ExpectMainMenu();
  // The title's dark grey on light grey is still in force after the return; the menu does not put
  // back the 7 on 0 it was entered with.
  EXPECT_EQ(screen().foreground(), 8);
  EXPECT_EQ(screen().background(), 7);
}

TEST_F(MainMenuTest, OtherKeysOnlyRedrawTheMenu) {
  // "4" belongs here because the menu has no such item: its numbers go from 3 to 5.
  const std::string keys[] = {"4", "0", "6", "9", "a", "Z", "\r", "\x1b"};
  int read = 0;
  for (const std::string& key : keys) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    // Row 20 is blank inside the frame, so the mark disturbs no item and can vanish only through a
    // redraw.
    MarkBeforeKey(read, 40, 20, "MARK");
    Type(key);
    EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
    read += 1;
    EXPECT_EQ(terminal_.keys_read(), read);
    ExpectMainMenu();  // the mark in row 20 is gone
  }
}

TEST_F(MainMenuTest, ExtendedKeyRedrawsTwice) {
  Type(Extended(80));  // cursor down: 0, then 80 ("P")
  // Set before the second code, after the 0 has already caused one redraw. A mark set before key 0
  // would be wiped by that first redraw and tell nothing about the second.
  MarkBeforeKey(1, 40, 20, "MARK");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(terminal_.keys_read(), 2);
  ExpectMainMenu();
}

TEST_F(MainMenuTest, ItemsOneToThreeOpenTheirScreens) {
  Type("1");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(24, 2, 30), "TALNOMIRADOR - MULTIPLE CHOICE");

  // This run starts in the main menu again, not in the multiple-choice menu where the last one
  // stopped; there "2" would have chosen the test generator.
  Type("2");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(24, 2, 27), "TALNOMIRADOR - TRUE & FALSE");

  Type("3");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(35, 2, 12), "HEADER MAKER");
  EXPECT_EQ(Text(4, 5, 34), "How many lines do you need (0-9)? ");
}

TEST_F(MainMenuTest, EveryScreenComesBackToARedrawnMenu) {
  // Multiple choice, true/false and the header maker (no lines), twice over,
  // then out.
  for (int round = 0; round < 2; ++round)
    Type(
        "15"
        "25"
        "30");
  // In each round "15" and "25" open a question menu and leave it with its item 5, and "30" opens
  // the header maker and asks for 0 lines. This last 5 is read by the main menu itself.
  Type("5");
  EXPECT_EQ(RunMenu().outcome, Outcome::kReturned);
  // Two rounds of six keys and the final 5 make 13. A screen that took one key more or fewer would
  // shift the meaning of those after it.
  EXPECT_EQ(terminal_.keys_read(), 13);
  ExpectMainMenu();
  // A header of no lines must send nothing to the printer.
  EXPECT_EQ(printer_.sends, 0);
}

}  // namespace
}  // namespace talno::testing
