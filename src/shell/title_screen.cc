// The title screen: the framed product name, the author, and the one key
// that either ends the program or leads to the main menu.
#include <array>
#include <string>
#include <vector>

#include "shell/menus.h"
#include "ui/box_rows.h"

namespace talno {
namespace {

constexpr int kWhite = 15, kRed = 4, kBrown = 6, kYellow = 14;
constexpr int kLightGrey = 7;

constexpr char kAuthor[] = "Hilda M. Brennecke";
constexpr char kPrompt[] = "  Press any key to continue, or \"Q\" to exit:";

// One stroke of a large letter: a run of `length` cells from (column, row).
struct Stroke {
  int column;
  int row;
  int length;
};

// T A L N O, each 7 columns wide and 6 rows high, from column 7 of row 3.
std::vector<Stroke> LogoStrokes() {
  constexpr int kTop = 3;
  constexpr std::array<int, 5> kLeft = {7, 16, 25, 34, 43};
  std::vector<Stroke> strokes;
  auto add = [&](int letter, int column, int row, int length) {
    strokes.push_back({kLeft[letter] + column, kTop + row, length});
  };
  // T
  add(0, 0, 0, 7);
  for (int row = 1; row < 6; ++row) add(0, 2, row, 3);
  // A
  add(1, 1, 0, 5);
  for (int row = 1; row < 6; ++row) {
    add(1, 0, row, 2);
    add(1, 5, row, 2);
  }
  add(1, 2, 3, 3);
  // L
  for (int row = 0; row < 5; ++row) add(2, 0, row, 2);
  add(2, 0, 5, 7);
  // N
  for (int row = 0; row < 6; ++row) {
    add(3, 0, row, 2);
    add(3, 5, row, 2);
  }
  add(3, 2, 1, 1);
  add(3, 2, 2, 2);
  add(3, 3, 3, 2);
  add(3, 4, 4, 1);
  // O
  add(4, 1, 0, 5);
  for (int row = 1; row < 5; ++row) {
    add(4, 0, row, 2);
    add(4, 5, row, 2);
  }
  add(4, 1, 5, 5);
  return strokes;
}

// A stroke's characters: full stops and blanks in turn; in red on red they
// show as one solid block.
std::string StrokeText(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += (i % 2 == 0) ? '.' : ' ';
  return text;
}

std::vector<std::string> TitleFrame() {
  std::vector<std::string> rows;
  rows.push_back(DoubleRule(kDoubleTopLeft, kDoubleTopRight));
  for (int row = 2; row <= 8; ++row) rows.push_back(FramedRow());
  rows.push_back(DoubleRule(kDoubleLeftTee, kDoubleRightTee));
  rows.push_back(FramedRow(9, "by"));
  rows.push_back(DoubleRule(kDoubleLeftTee, kDoubleRightTee));

  std::string panel_top = FramedRow();
  Place(panel_top, 5, kSingleTopLeft);
  Fill(panel_top, 6, 72, kSingleHorizontal);
  Place(panel_top, 73, kSingleTopRight);
  rows.push_back(panel_top);

  std::string shadow_top = FramedRow();
  Place(shadow_top, 5, kSingleVertical);
  Place(shadow_top, 73, kSingleLeftTee);
  Fill(shadow_top, 74, 75, kSingleHorizontal);
  Place(shadow_top, 76, kSingleTopRight);
  rows.push_back(shadow_top);

  std::string panel_side = FramedRow();
  for (int column : {5, 73, 76}) {
    Place(panel_side, column, kSingleVertical);
  }
  for (int row = 14; row <= 18; ++row) rows.push_back(panel_side);

  std::string panel_bottom = FramedRow();
  Place(panel_bottom, 5, kSingleBottomLeft);
  Fill(panel_bottom, 6, 7, kSingleHorizontal);
  Place(panel_bottom, 8, kSingleDownTee);
  Fill(panel_bottom, 9, 72, kSingleHorizontal);
  Place(panel_bottom, 73, kSingleBottomRight);
  Place(panel_bottom, 76, kSingleVertical);
  rows.push_back(panel_bottom);

  std::string shadow_bottom = FramedRow();
  Place(shadow_bottom, 8, kSingleBottomLeft);
  Fill(shadow_bottom, 9, 75, kSingleHorizontal);
  Place(shadow_bottom, 76, kSingleBottomRight);
  rows.push_back(shadow_bottom);

  for (int row = 21; row <= 23; ++row) rows.push_back(FramedRow());
  rows.push_back(DoubleRule(kDoubleBottomLeft, kDoubleBottomRight));
  return rows;
}

}  // namespace

void TitleScreen(Machine& machine) {
  Console& console = machine.console;
  console.ClrScr();
  console.TextBackground(kLightGrey);
  console.TextColor(kWhite);
  for (const std::string& row : TitleFrame()) console.WriteLn(row);

  console.TextBackground(kRed);
  console.TextColor(kRed);
  for (const Stroke& stroke : LogoStrokes()) {
    console.GotoXY(stroke.column, stroke.row);
    console.Write(StrokeText(stroke.length));
  }
  console.TextBackground(kLightGrey);

  console.TextColor(kYellow);
  console.GotoXY(16, 10);
  console.WriteLn(kAuthor);
  console.TextColor(kBrown);
  console.GotoXY(20, 22);
  console.WriteLn(kPrompt);

  const uint8_t key = console.ReadKey();
  console.ClrScr();
  if (key == 'q' || key == 'Q') return;
  MainMenu(machine);
}

}  // namespace talno
