/*
 * The list screen is painted from the top in layers: the frame row by row, the titles over its
 * edges, the visible questions, the choices of the selected one, the key line and last the
 * message. Nothing is kept between two drawings; what to show comes from the view, and its list
 * says which question is on top and which is selected. The later layers write over the earlier
 * ones, so their order matters.
 */
#include "editor/list_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "editor/editor_look.h"
#include "ui/box_rows.h"
#include "ui/key_line.h"
#include "ui/keys.h"

namespace talno {
namespace {

using namespace look;

constexpr int kFirstListRow = 3;
constexpr int kInside = 77;  // columns 2 to 78
// Where the parts of a list row stand (columns).
constexpr int kCodeEnd = 7, kAnswerColumn = 10, kMarkEnd = 16, kTextColumn = 19;
// The multiple-choice screen: a rule under the list, then the choices.
constexpr int kChoiceRule = 16, kFirstChoiceRow = 17;

struct KindLook {
  const char* title;
  const char* empty;
  int list_rows;
};

// The row counts must fit the frame: 19 rows from row 3 end at 21, just above the rule in row 22.
// With choices, 13 rows end at 15, the rule takes 16, and five choices fill 17 to 21.
const KindLook& LookOf(QuestionKind kind) {
  static constexpr KindLook kTrueFalse = {
      " TRUE/FALSE QUESTIONS ", "There are no true/false questions here yet.",
      19};
  static constexpr KindLook kMultipleChoice = {
      " MULTIPLE-CHOICE QUESTIONS ",
      "There are no multiple-choice questions here yet.", 13};
  return kind == QuestionKind::kTrueFalse ? kTrueFalse : kMultipleChoice;
}

std::string RightAligned(int number, int width) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%*d", width, number);
  return text;
}

// Writes rows 1 to 24 one after another, so the cursor must stand at the top left, as it does
// after ClrScr. The titles go over the finished edge afterwards.
void DrawFrame(Console& console, const KindView& view) {
  const KindLook& kind_look = LookOf(view.kind);
  console.TextColor(kFrame);
  console.WriteLn(DoubleRule(kDoubleTopLeft, kDoubleTopRight));
  for (int row = 2; row <= 23; ++row) {
    if (row == 22 ||
        (view.kind == QuestionKind::kMultipleChoice && row == kChoiceRule)) {
      console.WriteLn(DoubleRule(kDoubleLeftTee, kDoubleRightTee));
    } else {
      console.WriteLn(FramedRow());
    }
  }
  console.WriteLn(DoubleRule(kDoubleBottomLeft, kDoubleBottomRight));

  console.TextColor(kTitle);
  std::string title = kind_look.title;
  title += "\xCD " + std::to_string(view.count()) +
           (view.count() == 1 ? " question " : " questions ");
  console.GotoXY(4, 1);
  console.Write(title);
  console.TextColor(kHeading);
  console.GotoXY(4, 2);
  console.Write("Code Ans  Pick  Question");
}

// `index` counts from 0 and must be below the view's count. The line starts in screen column 2, so
// a part's place in it is its column less one: the answer in column 10 goes to place 9. The text
// gets the 60 cells from column 19 to 78.
void DrawRow(Console& console, const KindView& view, int index, int row) {
  const EditableQuestion& question =
      view.contents.questions[static_cast<size_t>(index)];
  const int code = index + 1;
  const bool selected = index == view.list.selected();
  std::string line(kInside, ' ');
  Place(line, kCodeEnd - 6, RightAligned(code, 6));
  Place(line, kAnswerColumn - 1, question.answer);
  Place(line, kTextColumn - 1,
        std::string_view(question.text).substr(0, kInside - kTextColumn + 2));
  line.resize(kInside);
  console.TextColor(selected ? kSelectedText : kText);
  console.TextBackground(selected ? kSelectedBackground : kBackground);
  console.GotoXY(2, row);
  console.Write(line);
  // The mark is written over the finished row, since it has a colour of its own; in the selected
  // row it keeps the white on blue. Its five cells end in column 16.
  if (const int mark = view.MarkOf(code); mark > 0) {
    if (!selected) console.TextColor(kMark);
    console.GotoXY(kMarkEnd - 4, row);
    console.Write(RightAligned(mark, 5));
  }
  console.TextBackground(kBackground);
}

void DrawChoices(Console& console, const EditableQuestion& question) {
  for (size_t i = 0; i < question.choices.size(); ++i) {
    const char letter = static_cast<char>('a' + i);
    const int row = kFirstChoiceRow + static_cast<int>(i);
    console.TextColor(letter == question.answer ? kMark : kText);
    console.GotoXY(4, row);
    console.Write(std::string(1, letter) + ",");
    console.TextColor(kText);
    // From column 7, 72 cells reach column 78, the last one inside the frame.
    WriteCell(console, 7, row, question.choices[i], kInside - 5);
  }
}

}  // namespace

int ListRows(QuestionKind kind) { return LookOf(kind).list_rows; }

void DrawListScreen(Console& console, const KindView& view,
                    const Message& message) {
  console.TextBackground(kBackground);
  console.ClrScr();
  DrawFrame(console, view);
  const ScrollingList& list = view.list;
  for (int i = 0; i < list.window_rows(); ++i) {
    const int index = list.top() + i;
    if (index >= view.count()) break;
    DrawRow(console, view, index, kFirstListRow + i);
  }
  if (view.count() == 0) {
    console.TextColor(kHeading);
    console.GotoXY(kTextColumn, kFirstListRow);
    // Only a list with questions gets here; in an empty one selected() would have nothing to refer
    // to.
    console.Write(LookOf(view.kind).empty);
  } else if (view.kind == QuestionKind::kMultipleChoice) {
    DrawChoices(console, view.selected());
  }
  WriteKeyLine(console, {{"F1", "Keys"},
                         {"Tab", "Kind"},
                         {"/", "Find"},
                         {"Enter", "Edit"},
                         {"Del", "Remove"},
                         {"Space", "Pick"},
                         {"P", "Print"},
                         {"U", "Undo"}});
  WriteMessage(console, message);
}

void WriteMessage(Console& console, const Message& message) {
  constexpr size_t kWidth = kInside - 2;  // columns 3 to 77
  console.TextBackground(kBackground);
  console.TextColor(message.colour);
  std::string_view first = message.text;
  std::string_view rest;
  if (first.size() > kWidth) {
    // A long message goes on in the bottom edge, broken at a blank.
    const size_t blank = first.rfind(' ', kWidth);
    // The blank may stand just past the 75 cells, so a first part that fills the row exactly is
    // kept whole. With the last blank at 70, the row takes characters 0 to 69 and the rest starts
    // at 71. Without a usable blank the cut is at 75 and no character is skipped.
    const size_t cut =
        blank == std::string_view::npos || blank == 0 ? kWidth : blank;
    rest = first.substr(cut + (blank == cut ? 1 : 0));
    first = first.substr(0, cut);
  }
  WriteCell(console, 3, kMessageRow, first, kWidth);
  if (!rest.empty()) {
    // There is no third row: what goes beyond another 75 characters is not shown.
    rest = rest.substr(0, kWidth);
    console.GotoXY(3, kMessageRow + 1);
    console.Write(rest);
    console.GotoXY(3 + static_cast<int>(rest.size()), kMessageRow + 1);
    return;
  }
  // At most 74 is added, so the cursor of a full row stands on its last character, in column 77.
  console.GotoXY(3 + static_cast<int>(std::min(first.size(), kWidth - 1)),
                 kMessageRow);
}

void ShowEditorKeys(Console& console) {
  static constexpr std::string_view kKeys[][2] = {
      {"Up Down PgUp PgDn Home End", "move through the list"},
      {"digits, then Enter", "go to the question of that code"},
      {"Tab", "the other kind of question"},
      {"/", "find questions that hold every word typed"},
      {"F3", "the next question that holds the words"},
      {"Enter", "correct the selected question (F2 saves it)"},
      {"Del", "remove the selected question"},
      {"Space", "mark it for a test, or take the mark away"},
      {"P", "print the marked questions as a test"},
      {"U", "undo the last change, again and again"},
      {"R", "bring back the bank kept by the last start-over"},
      {"Q or Esc", "leave the editor"},
  };
  console.TextBackground(kBackground);
  console.ClrScr();
  console.TextColor(kFrame);
  console.WriteLn(DoubleRule(kDoubleTopLeft, kDoubleTopRight));
  for (int row = 2; row <= 23; ++row) console.WriteLn(FramedRow());
  console.WriteLn(DoubleRule(kDoubleBottomLeft, kDoubleBottomRight));
  console.TextColor(kTitle);
  console.GotoXY(4, 1);
  console.Write(" THE KEYS OF THE EDITOR ");
  int row = 3;
  // The twelve keys take rows 3 to 14, and the two lines on the form follow after a blank row; a
  // new entry moves them down by one.
  for (const auto& [key, does] : kKeys) {
    console.TextColor(kMark);
    WriteCell(console, 4, row, key, 28);
    console.TextColor(kText);
    WriteCell(console, 32, row, does, 46);
    row += 1;
  }
  console.TextColor(kHeading);
  WriteCell(console, 4, row + 1,
            "In the form of a question: Up and Down go from field to field,",
            74);
  WriteCell(console, 4, row + 2,
            "F7 adds a choice after the current one, F8 removes it.", 74);
  WriteMessage(console, {"Press any key to go back to the list.", kInfo});
  (void)ReadFullKey(console);  // any key, the scan code of F1 too
}

}  // namespace talno
