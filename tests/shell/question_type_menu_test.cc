#include <ostream>
#include <string>

#include "shell/menus.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

// clang-format off
// Rows 1 and 3 to 22 of both menus; row 2 holds the title, row 20 differs.
const char* const kMenuRows[] = {
    "╔═════════════════════════════════════════════════════════════════════════════╗",
    nullptr,
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║    1,  ENTER NEW QUESTION(S) INTO TALNO                                     ║",
    "║                                                                             ║",
    "║    2,  TEST GENERATOR                                                       ║",
    "║                                                                             ║",
    "║    3,  TEST GENERATOR IN FAST PRINTING MODE                                 ║",
    "║                                                                             ║",
    "║    4,  PRINT THE LIST OF QUESTIONS IN TALNO                                 ║",
    "║                                                                             ║",
    "║    5,  EXIT TO THE MAIN MENU                                                ║",
    "║                                                                             ║",
    "║                                                                             ║",
    "║    ======================================================================   ║",
    "║      CAUTION : IF YOU HAD NEVER ENTER ANY QUESTION INTO THE TALNO BEFORE,   ║",
    nullptr,
    "║    ======================================================================   ║",
    "║                                                                             ║",
};
constexpr char kFramedBlank[] =
    "║                                                                             ║";
constexpr char kBottom[] =
    "╚═════════════════════════════════════════════════════════════════════════════╝";

struct MenuCase {
  const char* name;
  void (*menu)(Machine&);
  const char* main_menu_key;  // the main menu item that opens it
  const char* row_2;
  int title_end;  // the last column of the title
  const char* row_20;
  int bottom_row;
  const char* own_bank;    // the question file of this kind
  const char* other_bank;  // that of the other kind
};
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }


const MenuCase kMenus[] = {
    {"TrueFalse", TrueFalseMenu, "2",
     "║                      TALNOMIRADOR - TRUE & FALSE                            ║",
     50,
     "║                DO NOT CHOOSE \"2\", \"3\" OR \"4\" !!!                            ║",
     23, "tfquest.dat", "mcquest.dat"},
    {"MultipleChoice", MultipleChoiceMenu, "1",
     "║                      TALNOMIRADOR - MULTIPLE CHOICE                         ║",
     53,
     "║                DO NOT CHOOSE FUNCTION \"2\", \"3\" OR \"4\" !!!                   ║",
     24, "mcquest.dat", "tfquest.dat"},
};
// clang-format on

class QuestionTypeMenuTest : public ScreenTest,
                             public ::testing::WithParamInterface<MenuCase> {
 protected:
  RunResult RunMenu() { return Run(GetParam().menu); }

  void ExpectMenu() {
    const MenuCase& menu = GetParam();
    for (int row = 1; row <= 22; ++row) {
      const char* text = kMenuRows[row - 1];
      if (row == 2) text = menu.row_2;
      if (row == 20) text = menu.row_20;
      EXPECT_TRUE(RowIs(row, text));
    }
    if (menu.bottom_row == 24) {
      EXPECT_TRUE(RowIs(23, kFramedBlank));
    }
    EXPECT_TRUE(RowIs(menu.bottom_row, kBottom));
    for (int row = menu.bottom_row + 1; row <= 25; ++row) {
      EXPECT_TRUE(RowIs(row, ""));
    }
    EXPECT_TRUE(CursorAt(1, 3));
  }
};

TEST_P(QuestionTypeMenuTest, DrawsFrameAndCyanTitle) {
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  ExpectMenu();
  const int title_end = GetParam().title_end;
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
  EXPECT_EQ(terminal_.keys_read(), 1);
}

TEST_P(QuestionTypeMenuTest, FiveGoesBackToTheMainMenu) {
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
  MarkBeforeKey(1, 40, 17, "MARK");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(terminal_.keys_read(), 2);
  ExpectMenu();
}

// Only the other kind's question file exists, so each screen of this kind
// that reads its bank shows the no-data caution and comes back; a screen of
// the wrong kind would find a file.
TEST_P(QuestionTypeMenuTest, ItemsTwoToFourRunTheScreensOfThisKindAndComeBack) {
  folder_.Write(GetParam().other_bank, "A question\r\n");
  // 4: listing; 2: interactive generator; 3: fast printing, which asks for
  // the number of questions first. Each caution takes one key.
  Type(
      "4k"
      "2k"
      "31\rk"
      "5");
  std::string seen;
  terminal_.before_key = [&](int) {
    if (Text(24, 2, 12) == "TALNOMIRADOR") {
      seen += 'M';
    } else if (Text(37, 4, 7) == "CAUTION") {
      seen += 'C';
    } else {
      seen += '?';
    }
  };
  EXPECT_EQ(RunMenu().outcome, Outcome::kReturned);
  EXPECT_EQ(seen, "MCMCM??CM");
  EXPECT_FALSE(folder_.Exists(GetParam().own_bank));
  EXPECT_EQ(machine().console.line_buffer(), Console::kDefaultLineBuffer);
  EXPECT_EQ(printer_.sends, 0);
}

TEST_P(QuestionTypeMenuTest, ItemOneRunsTheEntryScreenOfThisKind) {
  // "Y" at the entry screen's first question starts this kind's bank over.
  Type("1Y");
  EXPECT_EQ(RunMenu().outcome, Outcome::kWaitingForKey);
  EXPECT_NE(Text(24, 2, 12), "TALNOMIRADOR");
  EXPECT_TRUE(folder_.Exists(GetParam().own_bank));
  EXPECT_FALSE(folder_.Exists(GetParam().other_bank));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, QuestionTypeMenuTest,
                         ::testing::ValuesIn(kMenus),
                         [](const auto& param_info) {
                           return param_info.param.name;
                         });

}  // namespace
}  // namespace talno::testing
