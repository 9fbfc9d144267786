// The main menu: the two question-type menus, the header maker and the way
// out of the program.
#include <string>
#include <vector>

#include "header/header_maker.h"
#include "shell/menus.h"
#include "ui/box_rows.h"

namespace talno {
namespace {

constexpr int kWhite = 15, kDarkGrey = 8, kLightGrey = 7;
constexpr int kItemColumn = 6;

constexpr char kTitle[] = "  M A I N  M E N U";

// Builds the screen as 24 strings, so rows[n] appears on screen line n + 1 when they are written
// from the top.
std::vector<std::string> MainMenuFrame() {
  // Starting from framed rows gives the blank lines their side borders too; only the rows that
  // differ are changed below.
  std::vector<std::string> rows(24, FramedRow());
  rows[0] = DoubleRule(kDoubleTopLeft, kDoubleTopRight);

  // The title box has its corners in columns 27 and 53, with the rule filling the 25 columns from
  // 28 to 52.
  std::string& box_top = rows[1];
  Place(box_top, 27, kSingleTopLeft);
  Fill(box_top, 28, 52, kSingleHorizontal);
  Place(box_top, 53, kSingleTopRight);
  std::string& box_side = rows[2];
  Place(box_side, 27, kSingleVertical);
  Place(box_side, 53, kSingleVertical);
  std::string& box_bottom = rows[3];
  Place(box_bottom, 27, kSingleBottomLeft);
  Fill(box_bottom, 28, 52, kSingleHorizontal);
  Place(box_bottom, 53, kSingleBottomRight);

  rows[6] = FramedRow(kItemColumn, "1,  MULTIPLE CHOICE");
  rows[8] = FramedRow(kItemColumn, "2,  TRUE and FALSE");
  rows[10] = FramedRow(kItemColumn, "3,  HEADER MAKER");
  rows[14] = FramedRow(kItemColumn, "5,  EXIT TO DOS");
  rows[23] = DoubleRule(kDoubleBottomLeft, kDoubleBottomRight);
  return rows;
}

}  // namespace

void MainMenu(Machine& machine) {
  Console& console = machine.console;
  for (;;) {
    console.ClrScr();
    console.TextBackground(kLightGrey);
    console.TextColor(kWhite);
    for (const std::string& row : MainMenuFrame()) console.WriteLn(row);
    console.GotoXY(31, 3);
    console.TextColor(kDarkGrey);
    console.WriteLn(kTitle);

    // When a submenu returns, or a key has no entry here, the loop clears the screen and draws the
    // whole menu again.
    switch (console.ReadKey()) {
      case '1':
        MultipleChoiceMenu(machine);
        break;
      case '2':
        TrueFalseMenu(machine);
        break;
      case '3':
        HeaderMaker(machine);
        break;
      case '5':
        return;  // the menu stays on the screen as the program ends
      default:
        break;
    }
  }
}

}  // namespace talno
