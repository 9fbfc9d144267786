// The header maker: up to nine typed lines printed as the heading of a test
// paper. Nothing else is printed and nothing is kept.
#include "header/header_maker.h"

#include <array>
#include <string>
#include <vector>

#include "ui/box_rows.h"
#include "ui/dialogs.h"

namespace talno {
namespace {

constexpr int kWhite = 15, kBlue = 1, kRed = 4, kBrown = 6, kDarkGrey = 8;

// A heading line holds 79 characters; the 81-byte typed-line buffer keeps
// the keyboard to that while the lines are typed.
constexpr size_t kLineLength = 79;
constexpr size_t kHeadingLineBuffer = kLineLength + 2;

// The frame, after a first line of 78 blanks that the last line end scrolls
// off the screen.
std::vector<std::string> HeaderFrame() {
  std::string side(kRowWidth, ' ');
  Place(side, 2, kDoubleVertical);
  Place(side, 79, kDoubleVertical);
  std::string dashes(kRowWidth, ' ');
  Fill(dashes, 3, 78, '-');
  std::string equals(kRowWidth, ' ');
  Fill(equals, 3, 78, '=');
  const std::string blank(kRowWidth, ' ');

  std::string top(kRowWidth, ' ');
  Fill(top, 3, 78, kDoubleHorizontal);
  std::string bottom = top;
  Place(top, 2, kDoubleTopLeft);
  Place(top, 79, kDoubleTopRight);
  Place(bottom, 2, kDoubleBottomLeft);
  Place(bottom, 79, kDoubleBottomRight);

  std::string title = side;
  Place(title, 35, "HEADER MAKER");
  std::string underline = side;
  Fill(underline, 34, 47, '-');

  std::vector<std::string> rows = {std::string(78, ' '), top, title, underline};
  for (int row = 4; row <= 7; ++row) rows.push_back(side);
  rows.push_back(dashes);
  rows.push_back(equals);
  for (int row = 10; row <= 18; ++row) rows.push_back(blank);
  rows.push_back(equals);
  rows.push_back(blank);
  rows.push_back(blank);
  rows.push_back(dashes);
  rows.push_back(side);
  rows.push_back(bottom);
  return rows;
}

// The prompt in row 7 while heading line `k` (2 to 9) of `n` is typed.
std::string LinePrompt(int k, int n) {
  static const std::array<const char*, 10> kOrdinals = {
      "",      "",      "second",  "third",  "fourth",
      "fifth", "sixth", "seventh", "eighth", "ninth"};
  const int trailing_blanks = (k == 3 && n == 3) ? 19 : 18;
  return std::string("  < Enter the ") + kOrdinals[k] + " line >" +
         std::string(trailing_blanks, ' ');
}

// Puts the default typed-line buffer back on every way out.
class HeadingLineBuffer {
 public:
  explicit HeadingLineBuffer(Console& console) : console_(console) {
    console_.SetLineBuffer(kHeadingLineBuffer);
  }
  ~HeadingLineBuffer() { console_.SetLineBuffer(Console::kDefaultLineBuffer); }
  HeadingLineBuffer(const HeadingLineBuffer&) = delete;
  HeadingLineBuffer& operator=(const HeadingLineBuffer&) = delete;

 private:
  Console& console_;
};

// Draws the screen and asks for the line count until a digit is pressed.
int AskLineCount(Console& console) {
  for (;;) {
    console.ClrScr();
    console.TextColor(kWhite);
    for (const std::string& row : HeaderFrame()) console.WriteLn(row);
    console.TextColor(kBlue);
    console.GotoXY(4, 4);
    console.WriteLn(
        "There are totally 9 lines available for you to design your test "
        "heading. ");
    console.GotoXY(4, 5);
    console.Write("How many lines do you need (0-9)? ");
    const uint8_t key = console.ReadKey();
    if (key >= '0' && key <= '9') return key - '0';
  }
}

}  // namespace

void HeaderMaker(Machine& machine) {
  Console& console = machine.console;
  const int count = AskLineCount(console);

  console.TextColor(kRed);
  console.GotoXY(4, 6);
  console.WriteLn("YOU CAN START NOW. MAKE SURE THAT YOUR PRINTER IS ON LINE.");
  console.GotoXY(4, 7);
  const HeadingLineBuffer buffer(console);
  console.TextColor(kBrown);
  console.WriteLn(" <<<< Press ENTER after each line. >>>> ");
  console.TextColor(kDarkGrey);
  console.GotoXY(2, 10);

  if (count == 0) {
    console.ClrScr();
    return;
  }

  std::vector<std::string> lines;
  lines.push_back(console.ReadLn(kLineLength));
  for (int k = 2; k <= count; ++k) {
    console.GotoXY(4, 7);
    console.WriteLn(LinePrompt(k, count));
    console.GotoXY(2, 9 + k);
    lines.push_back(console.ReadLn(kLineLength));
  }

  // The first line tells whether the printer is on line; it is sent again
  // after every refusal. The rest are then expected to go through.
  do {
    machine.printer.WriteLnTested(lines.front());
  } while (CheckPrinterReady(machine, PrinterCheck::kRetry) ==
           kPrinterNotReady);
  for (size_t i = 1; i < lines.size(); ++i) machine.printer.WriteLn(lines[i]);
}

}  // namespace talno
