/*
 * Writes the fixed pages and prompts of the entry screens and turns key presses into yes or no.
 * The functions share only the console: its cursor and text colour carry over from one call to the
 * next, so several of them depend on where the last one stopped. An entry screen asks about
 * starting over once, then draws the screen, asks to save and asks to continue for each question.
 */
#include "bank/entry_prompts.h"

#include <string>

namespace talno {
namespace {

using namespace entry_colour;

// Lies outside the colour numbers, so it can never be taken for one.
constexpr int kKeepColour = -1;

struct PageLine {
  int colour;
  std::string_view text;
};

// The overwrite-or-append page: thirteen lines, each with its colour; the
// empty ones keep the colour in force.
void WriteOverwritePage(Console& console) {
  // The rules need named strings because PageLine only views its text; a temporary would be gone
  // before the loop below writes it. They come to 73 characters, 75 with the upper ending and 74
  // with the lower.
  const std::string rule = "    " + std::string(69, '=');
  const std::string upper_rule = rule + "  ";
  const std::string lower_rule = rule + " ";
  const PageLine page[] = {
      {kCyan,
       "    If you want to overwrite the data that you entered last time, or "
       "if"},
      {kCyan,
       "    this is the first time you enter data into the TALNO, please "
       "press \"Y\"."},
      {kCyan, "    Otherwise, please press \"N\". "},
      {kKeepColour, ""},
      {kKeepColour, ""},
      {kKeepColour, ""},
      {kRed, upper_rule},
      {kRed,
       "      CAUTION: PLEASE MAKE THE DECISION CAREFULLY. IF YOU PRESS "
       "\"Y\", ALL   "},
      {kRed,
       "               THE DATA WHICH ARE STORED IN TALNO WILL BE ERASED! "
       "AND YOU "},
      {kRed,
       "               WOULD NEVER BE ABLE TO RECOVER THEM! SO.......   "},
      {kKeepColour, ""},
      {kWhite,
       "      --  WE SUGGEST YOU TO READ THE MANUAL BY TYPING \"README\" "
       "FIRST. --  "},
      {kRed, lower_rule},
  };
  for (const PageLine& line : page) {
    if (line.colour != kKeepColour) console.TextColor(line.colour);
    console.WriteLn(line.text);
  }
}

}  // namespace

// Only A to Z are folded, by adding 32: 'Y' (89) becomes 'y' (121). The cast keeps a letter above
// 127 from turning negative, which would never equal the unsigned key.
bool KeyIsLetter(uint8_t key, char letter) {
  const auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  return lower(key) == lower(static_cast<unsigned char>(letter));
}

bool AskToStartBankOver(Console& console) {
  console.ClrScr();
  while (true) {
    WriteOverwritePage(console);
    // The page ends in red, so cyan is put back for what is written after the answer.
    console.TextColor(kCyan);
    const uint8_t key = console.ReadKey();
    if (KeyIsLetter(key, 'Y')) return true;
    if (KeyIsLetter(key, 'N')) return false;
  }
}

void ShowFirstTimeNotice(Console& console) {
  console.ClrScr();
  console.WriteLn();
  console.WriteLn();
  console.WriteLn();
  console.TextColor(kRed);
  console.WriteLn(
      " THIS IS THE FIRST TIME YOU ENTER DATA INTO TALNO. YOU PRESSED THE "
      "WRONG KEY. ");
  console.WriteLn();
  console.TextColor(kWhite);
  console.WriteLn(" Press any key to continue. ");
  console.ReadKey();
}

void DrawEntryScreen(Console& console, std::string_view heading) {
  console.GotoXY(1, 5);
  console.TextColor(kBrown);
  console.Write(heading);
  console.GotoXY(1, 6);
  console.TextColor(kRed);
  console.Write(
      "  < remember not to hit \"ENTER\" until you have keyed in the whole "
      "question >");
  // The rulers are 80 characters wide and written without a line end. The
  // "<<" stands just after the 126th typing position (column 46 of row 10).
  console.TextColor(kBlue);
  // Each part is placed by GotoXY, so it does not matter where the cursor lands after a line that
  // fills all 80 columns.
  console.GotoXY(1, 8);
  console.Write(std::string(80, '-'));
  console.GotoXY(1, 11);
  // The entry screen starts typing at column 1 of row 9: 80 positions there and 46 on row 10 make
  // 126. The mark and 32 dashes then fill the row, as 46 + 2 + 32 = 80.
  console.Write(std::string(46, '-') + "<<" + std::string(32, '-'));
  console.TextColor(kWhite);
  console.GotoXY(1, 14);
  console.Write(
      "  NOTE: A question may be at most 126 characters long, spaces and "
      "punctuation");
  console.GotoXY(1, 15);
  console.Write(
      "        marks included. The keyboard stops taking keys at the \"<<\" "
      "mark.");
}

bool AskToSave(Console& console) {
  // Placed once, outside the loop: a repeated prompt starts at column 1 of the line below instead
  // of writing over the first.
  console.GotoXY(7, 22);
  console.TextColor(kCyan);
  while (true) {
    console.WriteLn("Save this question? (Y/N)");
    const uint8_t key = console.ReadKey();
    if (KeyIsLetter(key, 'Y')) return true;
    if (KeyIsLetter(key, 'N')) return false;
  }
}

bool AskToContinue(Console& console) {
  console.WriteLn(
      "Press any key to continue, or press \"Q\" to the previous menu.");
  // Any key but Q counts as yes, and a true result makes the entry loop take another question.
  return !KeyIsLetter(console.ReadKey(), 'Q');
}

}  // namespace talno
