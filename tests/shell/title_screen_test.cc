#include <string>

#include "shell/menus.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// clang-format off
// The frame, with the credit and the prompt; rows 3 to 8 hold the logo.
const char* const kTitleRows[] = {
    "╔═════════════════════════════════════════════════════════════════════════════╗",
    "║                                                                             ║",
    nullptr,  // the logo rows
    nullptr,  // the logo rows
    nullptr,  // the logo rows
    nullptr,  // the logo rows
    nullptr,  // the logo rows
    nullptr,  // the logo rows
    "╠═════════════════════════════════════════════════════════════════════════════╣",
    "║       by     Hilda M. Brennecke                                             ║",
    "╠═════════════════════════════════════════════════════════════════════════════╣",
    "║   ┌───────────────────────────────────────────────────────────────────┐     ║",
    "║   │                                                                   ├──┐  ║",
    "║   │                                                                   │  │  ║",
    "║   │                                                                   │  │  ║",
    "║   │                                                                   │  │  ║",
    "║   │                                                                   │  │  ║",
    "║   │                                                                   │  │  ║",
    "║   └──┬────────────────────────────────────────────────────────────────┘  │  ║",
    "║      └───────────────────────────────────────────────────────────────────┘  ║",
    "║                                                                             ║",
    "║                    Press any key to continue, or \"Q\" to exit:               ║",
    "║                                                                             ║",
    "╚═════════════════════════════════════════════════════════════════════════════╝",
};
// clang-format on

class TitleScreenTest : public ScreenTest {
 protected:
  RunResult RunTitle() { return Run(TitleScreen); }
};

TEST_F(TitleScreenTest, DrawsTheFrameCreditAndPrompt) {
  EXPECT_EQ(RunTitle().outcome, Outcome::kWaitingForKey);
  for (int row = 1; row <= 24; ++row) {
    if (kTitleRows[row - 1] != nullptr) {
      EXPECT_TRUE(RowIs(row, kTitleRows[row - 1]));
      continue;
    }
    // The logo stands in columns 7 to 50; the rest of these rows is frame.
    EXPECT_EQ(Text(1, row, 6), "║     ") << row;
    EXPECT_EQ(Text(51, row, 30), std::string(28, ' ') + "║ ") << row;
  }
  EXPECT_TRUE(RowIs(25, ""));
  EXPECT_TRUE(CursorAt(1, 23));
}

TEST_F(TitleScreenTest, ColoursOfFrameCreditAndPromptAndTheUncoveredCells) {
  RunTitle();
  // The name in yellow from column 16, the prompt in brown from column 20.
  EXPECT_TRUE(ColoursAre(10, 1, 15, 15, 7));
  EXPECT_TRUE(ColoursAre(10, 16, 33, 14, 7));
  EXPECT_TRUE(ColoursAre(10, 34, 79, 15, 7));
  EXPECT_TRUE(ColoursAre(22, 1, 19, 15, 7));
  EXPECT_TRUE(ColoursAre(22, 20, 63, 6, 7));
  EXPECT_TRUE(ColoursAre(22, 64, 79, 15, 7));
  for (int row : {1, 2, 9, 11, 12, 16, 19, 20, 21, 23, 24}) {
    EXPECT_TRUE(ColoursAre(row, 1, 79, 15, 7));
  }
  // Column 80 and row 25 are never written: the console's initial colours.
  for (int row = 1; row <= 24; ++row)
    EXPECT_TRUE(ColoursAre(row, 80, 80, 7, 0));
  EXPECT_TRUE(ColoursAre(25, 1, 80, 7, 0));
}

TEST_F(TitleScreenTest, LogoIsRedOnRedInsideItsPanelOnly) {
  RunTitle();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen().At(column, row);
      const bool inside = row >= 3 && row <= 8 && column >= 7 && column <= 50;
      if (cell.background == 4) {
        EXPECT_TRUE(inside) << "red at column " << column << ", row " << row;
        EXPECT_EQ(cell.foreground, 4) << column << "," << row;
        EXPECT_TRUE(cell.ch == ' ' || cell.ch == '.') << column << "," << row;
      } else if (inside) {
        EXPECT_EQ(cell.ch, ' ') << column << "," << row;
        EXPECT_EQ(cell.foreground, 15) << column << "," << row;
      }
    }
  }
}

TEST_F(TitleScreenTest, LogoSpellsTheProductName) {
  RunTitle();
  std::string picture;
  for (int row = 3; row <= 8; ++row) {
    for (int column = 7; column <= 50; ++column) {
      picture += screen().At(column, row).background == 4 ? '#' : ' ';
    }
    picture += '\n';
  }
  EXPECT_EQ(picture,
            "#######   #####   ##       ##   ##   #####  \n"
            "  ###    ##   ##  ##       ###  ##  ##   ## \n"
            "  ###    ##   ##  ##       #### ##  ##   ## \n"
            "  ###    #######  ##       ## ####  ##   ## \n"
            "  ###    ##   ##  ##       ##  ###  ##   ## \n"
            "  ###    ##   ##  #######  ##   ##   #####  \n");
}

TEST_F(TitleScreenTest, QuitKeysClearToLightGreyAndEndAtOnce) {
  for (const char* key : {"q", "Q"}) {
    SCOPED_TRACE(key);
    Type(key);
    Type("1");  // must stay unread: the program ends on the quit key
    EXPECT_EQ(RunTitle().outcome, Outcome::kReturned);
    EXPECT_EQ(terminal_.keys_left(), 1u);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_TRUE(RowIs(row, ""));
      EXPECT_TRUE(ColoursAre(row, 1, 80, 6, 7));
    }
    EXPECT_TRUE(CursorAt(1, 1));
    Run([](Machine& m) { m.console.ReadKey(); });  // drops the spare key
  }
}

TEST_F(TitleScreenTest, EveryOtherKeyLeadsToTheMainMenu) {
  for (const std::string key : {"x", "1", "5", "7", "\r", "\x1b", " "}) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    Type(key);
    EXPECT_EQ(RunTitle().outcome, Outcome::kWaitingForKey);
    EXPECT_EQ(Text(31, 3, 18), "  M A I N  M E N U");
    EXPECT_TRUE(CursorAt(1, 4));
  }
}

TEST_F(TitleScreenTest, LeavingTheMainMenuEndsWithTheMenuOnTheScreen) {
  Type("x5");
  EXPECT_EQ(RunTitle().outcome, Outcome::kReturned);
  // The title and the last item of the main menu, not cleared.
  EXPECT_EQ(Text(27, 3, 27), "│     M A I N  M E N U    │");
  EXPECT_EQ(Text(6, 15, 15), "5,  EXIT TO DOS");
  EXPECT_TRUE(ColoursAre(3, 31, 48, 8, 7));
  EXPECT_TRUE(CursorAt(1, 4));
}

TEST_F(TitleScreenTest, ExtendedKeyGivesItsScanCodeToTheMainMenu) {
  // Alt+N: 0 leaves the title screen, then its scan code 49 is "1" to the
  // main menu, which opens the multiple-choice menu.
  Type(Extended(49));
  EXPECT_EQ(RunTitle().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(24, 2, 30), "TALNOMIRADOR - MULTIPLE CHOICE");

  // F1: 0 reaches the main menu, and its scan code 59 only redraws it.
  Type(Extended(59));
  MarkBeforeKey(3, 40, 20, "MARK");
  EXPECT_EQ(RunTitle().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(terminal_.keys_read(), 4);
  EXPECT_EQ(Text(31, 3, 18), "  M A I N  M E N U");
  EXPECT_EQ(Text(40, 20, 4), "    ");
}

}  // namespace
}  // namespace talno::testing
