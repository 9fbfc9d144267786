/*
 * Runs the true/false and multiple-choice menus against scripted keys and checks the text, colours
 * and cursor they leave on the 80 by 25 screen. The tests run once for each entry of kMenus, which
 * carries what differs between the two menus. Keys are queued with Type before a run, and the run
 * ends either when the menu returns or when it asks for a key and none is left. ExpectMenu holds
 * the complete expected picture, so the key tests use it again to show that a redraw restored
 * everything.
 */
#include <string>

#include "shell/menus.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// A frame line takes 79 columns: a border, 77 blanks and a border. Column 80 stays outside the
// frame, and the colour test relies on that.
constexpr char kFramedBlank[] =
    "║                                                                         "
    "    ║";
constexpr char kBottom[] =
    "╚═════════════════════════════════════════════════════════════════════════"
    "════╝";

struct MenuCase {
  const char* name;
  void (*menu)(Machine&);
  const char* main_menu_key;  // the main menu item that opens it
  const char* title;
  const char* row_20;
  // The row of the frame's lower edge. ExpectMenu is written for 23 and 24 only: row 22 is blank
  // in both menus, and row 23 is blank just when the edge is in 24.
  int bottom_row;
};

const MenuCase kMenus[] = {
    {"TrueFalse", TrueFalseMenu, "2", "TALNOMIRADOR - TRUE & FALSE",
     "║                DO NOT CHOOSE \"2\", \"3\" OR \"4\" !!!                 "
     "           ║",
     23},
    {"MultipleChoice", MultipleChoiceMenu, "1",
     "TALNOMIRADOR - MULTIPLE CHOICE",
     "║                DO NOT CHOOSE FUNCTION \"2\", \"3\" OR \"4\" !!!        "
     "           ║",
     24},
};

class QuestionTypeMenuTest : public ScreenTest,
                             public ::testing::WithParamInterface<MenuCase> {
 protected:
  RunResult RunMenu() { return Run(GetParam().menu); }

  void ExpectMenu() {
    const MenuCase& menu = GetParam();
    EXPECT_TRUE(RowIs(1,
                      "╔═══════════════════════════════════════════════════════"
                      "══════════════════════╗"));
    std::string row_2 = "║                      " + std::string(menu.title);
    // The title starts in column 24, after the border and 22 blanks, and the padding runs to
    // column 78: 28 blanks after the 27 characters of the true/false title, 25 after the 30 of the
    // other. The subtraction is unsigned, so a title must not be longer than 55 characters.
    row_2 += std::string(55 - std::string(menu.title).size(), ' ');
    EXPECT_TRUE(RowIs(2, row_2 + "║"));
    for (int row = 3; row <= 6; ++row) EXPECT_TRUE(RowIs(row, kFramedBlank));
    EXPECT_TRUE(RowIs(7,
                      "║    1,  ENTER NEW QUESTION(S) INTO TALNO               "
                      "                      ║"));
    EXPECT_TRUE(RowIs(8, kFramedBlank));
    EXPECT_TRUE(RowIs(9,
                      "║    2,  TEST GENERATOR                                 "
                      "                      ║"));
    EXPECT_TRUE(RowIs(10, kFramedBlank));
    EXPECT_TRUE(RowIs(11,
                      "║    3,  TEST GENERATOR IN FAST PRINTING MODE           "
                      "                      ║"));
    EXPECT_TRUE(RowIs(12, kFramedBlank));
    EXPECT_TRUE(RowIs(13,
                      "║    4,  PRINT THE LIST OF QUESTIONS IN TALNO           "
                      "                      ║"));
    EXPECT_TRUE(RowIs(14, kFramedBlank));
    EXPECT_TRUE(RowIs(15,
                      "║    5,  EXIT TO THE MAIN MENU                          "
                      "                      ║"));
    EXPECT_TRUE(RowIs(16, kFramedBlank));
    EXPECT_TRUE(RowIs(17, kFramedBlank));
    EXPECT_TRUE(RowIs(18,
                      "║    "
                      "========================================================"
                      "==============   ║"));
    EXPECT_TRUE(RowIs(19,
                      "║      CAUTION : IF YOU HAD NEVER ENTER ANY QUESTION "
                      "INTO THE TALNO BEFORE,   ║"));
    EXPECT_TRUE(RowIs(20, menu.row_20));
    EXPECT_TRUE(RowIs(21,
                      "║    "
                      "========================================================"
                      "==============   ║"));
    EXPECT_TRUE(RowIs(22, kFramedBlank));
    if (menu.bottom_row == 24) {
      EXPECT_TRUE(RowIs(23, kFramedBlank));
    }
    EXPECT_TRUE(RowIs(menu.bottom_row, kBottom));
    // Covers rows 24 and 25 when the frame ends in row 23, and row 25 alone when it ends in row
    // 24.
    for (int row = menu.bottom_row + 1; row <= 25; ++row) {
      EXPECT_TRUE(RowIs(row, ""));
    }
    EXPECT_TRUE(CursorAt(1, 3));
  }
};

TEST_P(QuestionTypeMenuTest, DrawsFrameAndCyanTitle) {
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  ExpectMenu();
  // The title's last column: 23 + 27 = 50 for true/false, 23 + 30 = 53 for multiple choice. A byte
  // count serves as a width because the titles are plain ASCII.
  const int title_end =
      23 + static_cast<int>(std::string(GetParam().title).size());
  EXPECT_TRUE(ColoursAre(2, 1, 23, 15, 7));
  EXPECT_TRUE(ColoursAre(2, 24, title_end, 3, 7));
  EXPECT_TRUE(ColoursAre(2, title_end + 1, 79, 15, 7));
  for (int row = 3; row <= GetParam().bottom_row; ++row) {
    EXPECT_TRUE(ColoursAre(row, 1, 79, 15, 7));
  }
  // Below the frame and in column 80: the colours the menu was entered with.
  for (int row = GetParam().bottom_row + 1; row <= 25; ++row) {
    EXPECT_TRUE(ColoursAre(row, 1, 80, 7, 0));
  }
  EXPECT_TRUE(ColoursAre(10, 80, 80, 7, 0));
  // The screens it leads to start in cyan on light grey.
  EXPECT_EQ(screen().foreground(), 3);
  EXPECT_EQ(screen().background(), 7);
}

TEST_P(QuestionTypeMenuTest, FiveReturnsAtOnce) {
  Type("5");
  EXPECT_EQ(RunMenu().outcome, Outcome::kReturned);
  // One key read means that the menu asks for no confirmation.
  EXPECT_EQ(terminal_.keys_read(), 1);
}

TEST_P(QuestionTypeMenuTest, FiveGoesBackToTheMainMenu) {
  // For true/false the keys are "2", which opens the menu from the main menu, and "5", which
  // leaves it again.
  Type(GetParam().main_menu_key);
  Type("5");
  EXPECT_EQ(Run(MainMenu).outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(31, 3, 18), "  M A I N  M E N U");
  EXPECT_TRUE(CursorAt(1, 4));
  // Back in the main menu's own loop: 5 there ends it.
  Type("5");
  EXPECT_EQ(Run(MainMenu).outcome, Outcome::kReturned);
}

TEST_P(QuestionTypeMenuTest, OtherKeysOnlyRedrawTheMenu) {
  const std::string keys[] = {"0", "6", "9", "a", "Q", "\r", "\x1b"};
  int read = 0;
  for (const std::string& key : keys) {
    SCOPED_TRACE(static_cast<int>(key[0]));
    // The mark goes into row 17, blank in the menu, just before the key is read. ExpectMenu can
    // then pass only if the key caused a redraw. Key numbers start at 0 and go on counting over
    // the runs, hence `read`.
    MarkBeforeKey(read, 40, 17, "MARK");
    Type(key);
    EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
    read += 1;
    EXPECT_EQ(terminal_.keys_read(), read);
    ExpectMenu();
  }
}

TEST_P(QuestionTypeMenuTest, ExtendedKeyRedrawsTwice) {
  Type(Extended(68));  // F10: 0, then 68 ("D")
  // Key 1 is the second code, so the mark is set after the redraw for the 0. Its absence at the
  // end proves that the 68 caused a redraw of its own.
  MarkBeforeKey(1, 40, 17, "MARK");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(terminal_.keys_read(), 2);
  ExpectMenu();
}

// The case name becomes the end of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(BothKinds, QuestionTypeMenuTest,
                         ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace talno::testing
