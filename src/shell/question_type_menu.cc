// The true/false and multiple-choice menus: one screen, driven by a table of
// the points in which the two differ.
#include <array>
#include <string>
#include <vector>

#include "bank/entry_screens.h"
#include "bank/question_kind.h"
#include "papers/generators.h"
#include "papers/question_listing.h"
#include "shell/menus.h"
#include "ui/box_rows.h"

namespace talno {
namespace {

constexpr int kWhite = 15, kCyan = 3, kLightGrey = 7;
constexpr int kItemColumn = 6;

using Screen = void (*)(Machine&);

struct QuestionMenu {
  const char* title;
  // A whole screen row, both bars included: MenuFrame stores it as it is, without FramedRow, so it
  // must itself come to 79 characters.
  const char* second_caution_row;
  // Counts the two rules as well. MenuFrame fills indexes up to 20 and then the last row, so with
  // fewer than 22 rows the bottom rule would no longer stand below the caution.
  int frame_rows;
  // What items 1 to 4 run: entry, interactive test, fast printing, listing.
  std::array<Screen, 4> screens;
};

// The tables are static, so the reference stays valid while QuestionTypeMenu loops on it.
const QuestionMenu& MenuFor(QuestionKind kind) {
  static const QuestionMenu kTrueFalse = {
      "TALNOMIRADOR - TRUE & FALSE",
      "\xBA                DO NOT CHOOSE \"2\", \"3\" OR \"4\" !!!        "
      "                    \xBA",
      23,
      {EnterTrueFalseQuestions, BuildTrueFalseTest, FastPrintTrueFalseTest,
       ListTrueFalseQuestions},
  };
  static const QuestionMenu kMultipleChoice = {
      "TALNOMIRADOR - MULTIPLE CHOICE",
      "\xBA                DO NOT CHOOSE FUNCTION \"2\", \"3\" OR \"4\" !!!"
      "                   \xBA",
      24,
      {EnterMultipleChoiceQuestions, BuildMultipleChoiceTest,
       FastPrintMultipleChoiceTest, ListMultipleChoiceQuestions},
  };
  return kind == QuestionKind::kTrueFalse ? kTrueFalse : kMultipleChoice;
}

std::vector<std::string> MenuFrame(const QuestionMenu& menu) {
  std::vector<std::string> rows(static_cast<size_t>(menu.frame_rows),
                                FramedRow());
  rows.front() = DoubleRule(kDoubleTopLeft, kDoubleTopRight);
  rows[6] = FramedRow(kItemColumn, "1,  ENTER NEW QUESTION(S) INTO TALNO");
  rows[8] = FramedRow(kItemColumn, "2,  TEST GENERATOR");
  rows[10] = FramedRow(kItemColumn, "3,  TEST GENERATOR IN FAST PRINTING MODE");
  rows[12] = FramedRow(kItemColumn, "4,  PRINT THE LIST OF QUESTIONS IN TALNO");
  rows[14] = FramedRow(kItemColumn, "5,  EXIT TO THE MAIN MENU");
  // From column 6, 70 signs end in column 75, clear of the bar in column 79.
  rows[17] = FramedRow(kItemColumn, std::string(70, '='));
  rows[18] =
      "\xBA      CAUTION : IF YOU HAD NEVER ENTER ANY QUESTION INTO THE TALNO "
      "BEFORE,   \xBA";
  rows[19] = menu.second_caution_row;
  rows[20] = rows[17];
  rows.back() = DoubleRule(kDoubleBottomLeft, kDoubleBottomRight);
  return rows;
}

void QuestionTypeMenu(Machine& machine, QuestionKind kind) {
  const QuestionMenu& menu = MenuFor(kind);
  Console& console = machine.console;
  // Each pass draws the screen afresh, because the item just run may have left its own output
  // there.
  for (;;) {
    console.ClrScr();
    console.TextBackground(kLightGrey);
    console.TextColor(kWhite);
    for (const std::string& row : MenuFrame(menu)) console.WriteLn(row);
    console.TextColor(kCyan);
    // Overwrites part of the frame's blank second row, so it has to follow the loop that writes
    // the rows.
    console.GotoXY(24, 2);
    console.WriteLn(menu.title);

    const uint8_t key = console.ReadKey();
    if (key == '5') return;  // back to the main menu, which redraws itself
    // Key '3' gives index 2, the fast printing screen. Any other key just leads to a redraw.
    if (key >= '1' && key <= '4') menu.screens[key - '1'](machine);
  }
}

}  // namespace

void TrueFalseMenu(Machine& machine) {
  QuestionTypeMenu(machine, QuestionKind::kTrueFalse);
}

void MultipleChoiceMenu(Machine& machine) {
  QuestionTypeMenu(machine, QuestionKind::kMultipleChoice);
}

}  // namespace talno
