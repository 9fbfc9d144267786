/*
 * The form works on copies of a question's text, answer and choices, and hands a whole new
 * question to the caller's save function only on F2 or on a Y after Esc. CorrectQuestion runs the
 * loop: draw, read a key, let the form take it, and show the message that leaves. The form keeps
 * the answer's letter in step with the choices as they are added and removed. A refused save leads
 * back to the form with everything typed still in place.
 */
#include "editor/question_form.h"

#include <string>
#include <vector>

#include "editor/editor_look.h"
#include "editor/list_screen.h"
#include "ui/box_rows.h"
#include "ui/field_editor.h"
#include "ui/key_line.h"
#include "ui/keys.h"

namespace talno {
namespace {

using namespace look;

constexpr size_t kTextLimit = 126;  // as the entry screens take a line
constexpr size_t kFewestChoices = 3, kMostChoices = 5;
constexpr int kLabelColumn = 3, kFieldColumn = 14, kFieldWidth = 64,
              kFieldRows = 2;  // 128 cells hold the longest text
constexpr int kTextRow = 3, kAnswerRow = 6, kFirstChoiceRow = 8;
// These number the fields on the screen, not the entries of fields_: the answer has no
// FieldEditor, so a choice's entry there is its field number less one. Field 3, the second choice,
// is fields_[2].
constexpr size_t kTextField = 0, kAnswerField = 1, kFirstChoiceField = 2;

class Form {
 public:
  Form(QuestionKind kind, const EditableQuestion& question)
      : kind_(kind), original_(question), answer_(question.answer) {
    fields_.emplace_back(question.text, kTextLimit);
    for (const std::string& choice : question.choices) {
      fields_.emplace_back(choice, kTextLimit);
    }
  }

  EditableQuestion Question() const {
    EditableQuestion question;
    question.answer = answer_;
    question.text = fields_[0].text();
    for (size_t i = 1; i < fields_.size(); ++i) {
      question.choices.push_back(fields_[i].text());
    }
    return question;
  }
  // Compares contents, so a change typed and then taken back counts as none, and Esc leaves
  // without asking.
  bool Changed() const { return !(Question() == original_); }
  bool multiple_choice() const {
    return kind_ == QuestionKind::kMultipleChoice;
  }
  // Entry 0 is the question's text. A true/false question without choices thus has 0 here and two
  // fields.
  size_t choice_count() const { return fields_.size() - 1; }
  size_t field_count() const { return kFirstChoiceField + choice_count(); }

  void Draw(Console& console, int code, const Message& message) const;
  // Takes a key that edits or moves; returns the message it leaves.
  Message Take(Key key);
  // Why the question cannot be saved as it stands, or "".
  std::string Unfinished() const;

 private:
  bool OnChoice() const { return current_ >= kFirstChoiceField; }
  // Valid only on a choice: from the text or the answer the subtraction would wrap round.
  size_t ChoiceIndex() const { return current_ - kFirstChoiceField; }
  Message TakeAnswer(Key key);
  Message AddChoice();
  Message RemoveChoice();
  // Follows the present number of choices: with four of them it reads "a to d".
  std::string AnswerHint() const {
    return multiple_choice() ? std::string("a to ") +
                                   static_cast<char>('a' + choice_count() - 1)
                             : std::string("T or F");
  }
  void DrawField(Console& console, size_t field, int row,
                 const char* label) const;

  QuestionKind kind_;
  EditableQuestion original_;
  std::vector<FieldEditor> fields_;  // the text, then the choices
  // The letter of the answer, or 0 while none is given, which keeps the question from being saved.
  char answer_;
  size_t current_ = kTextField;
};

// Each choice takes two rows, so the third one, field 4, stands in row 8 + 2 * 2 = 12. Five
// choices end in row 17, well above the rule.
int RowOf(size_t field) {
  if (field == kTextField) return kTextRow;
  if (field == kAnswerField) return kAnswerRow;
  return kFirstChoiceRow +
         kFieldRows * static_cast<int>(field - kFirstChoiceField);
}

void Form::DrawField(Console& console, size_t field, int row,
                     const char* label) const {
  const bool current = field == current_;
  console.TextBackground(kBackground);
  console.TextColor(current ? kText : kHeading);
  WriteCell(console, kLabelColumn, row, label, kFieldColumn - kLabelColumn);
  console.TextColor(current ? kSelectedText : kText);
  console.TextBackground(current ? kSelectedBackground : kBackground);
  if (field == kAnswerField) {
    WriteCell(console, kFieldColumn, row,
              std::string(1, answer_ != 0 ? answer_ : ' '), 1);
  } else {
    const size_t index =
        field == kTextField ? 0 : field - kFirstChoiceField + 1;
    fields_[index].Draw(console, kFieldColumn, row, kFieldWidth, kFieldRows);
  }
  console.TextBackground(kBackground);
}

// Redraws everything for each key. The cursor is placed at the very end, because writing the
// fields and the message moves it.
void Form::Draw(Console& console, int code, const Message& message) const {
  console.TextBackground(kBackground);
  console.ClrScr();
  console.TextColor(kFrame);
  console.WriteLn(DoubleRule(kDoubleTopLeft, kDoubleTopRight));
  for (int row = 2; row <= 23; ++row) {
    console.WriteLn(row == 22 ? DoubleRule(kDoubleLeftTee, kDoubleRightTee)
                              : FramedRow());
  }
  console.WriteLn(DoubleRule(kDoubleBottomLeft, kDoubleBottomRight));
  console.TextColor(kTitle);
  console.GotoXY(4, 1);
  console.Write(std::string(multiple_choice() ? " CORRECT MULTIPLE-CHOICE"
                                              : " CORRECT TRUE/FALSE") +
                " QUESTION " + std::to_string(code) + " ");

  DrawField(console, kTextField, kTextRow, "Question");
  DrawField(console, kAnswerField, kAnswerRow, "Answer");
  console.TextColor(kHeading);
  WriteCell(console, kFieldColumn + 3, kAnswerRow, AnswerHint(), 10);
  for (size_t i = 0; i < choice_count(); ++i) {
    const std::string label =
        std::string("Choice ") + static_cast<char>('a' + i);
    DrawField(console, kFirstChoiceField + i, RowOf(kFirstChoiceField + i),
              label.c_str());
  }
  if (multiple_choice()) {
    WriteKeyLine(console, {{"F2", "Save"},
                           {"Esc", "Leave"},
                           {"Up/Down", "Field"},
                           {"F7", "Add choice"},
                           {"F8", "Remove choice"}});
  } else {
    WriteKeyLine(console,
                 {{"F2", "Save"}, {"Esc", "Leave"}, {"Up/Down", "Field"}});
  }
  WriteMessage(console, message);
  // The cursor stands in the current field.
  if (current_ == kAnswerField) {
    console.GotoXY(kFieldColumn, kAnswerRow);
  } else {
    const size_t index = current_ == kTextField ? 0 : ChoiceIndex() + 1;
    fields_[index].PlaceCursor(console, kFieldColumn, RowOf(current_),
                               kFieldWidth, kFieldRows);
  }
}

// The moving keys and F7 and F8 are looked at before the current field gets the key, so they work
// from every field. Moving stops at the first and the last field.
Message Form::Take(Key key) {
  if (key.Is(scan::kUp)) {
    if (current_ > 0) --current_;
    return {};
  }
  if (key.Is(scan::kDown) || key.code == kKeyEnter || key.code == kKeyTab) {
    if (current_ + 1 < field_count()) ++current_;
    return {};
  }
  if (multiple_choice() && key.Is(scan::kF7)) return AddChoice();
  if (multiple_choice() && key.Is(scan::kF8)) return RemoveChoice();
  // This must come before the index below: for the answer, ChoiceIndex() + 1 wraps round to 0, and
  // the key would go into the question's text.
  if (current_ == kAnswerField) return TakeAnswer(key);
  const size_t index = current_ == kTextField ? 0 : ChoiceIndex() + 1;
  if (fields_[index].Take(key) == FieldEditor::Edit::kFull) {
    return {"A text holds 126 characters at most.", kWarning};
  }
  return {};
}

Message Form::TakeAnswer(Key key) {
  if (key.code == kKeyBackspace || key.Is(scan::kDel)) {
    answer_ = 0;
    return {};
  }
  if (!key.Printable()) return {};
  char letter = static_cast<char>(key.code);
  if (multiple_choice()) {
    if (letter >= 'A' && letter <= 'E') letter = static_cast<char>(letter + 32);
    // The first test keeps the difference from being negative. With three choices, 'd' gives 3,
    // which is not below 3, so it is refused and the old answer stays.
    if (letter >= 'a' && static_cast<size_t>(letter - 'a') < choice_count()) {
      answer_ = letter;
      return {};
    }
  } else {
    if (letter == 't' || letter == 'f') letter = static_cast<char>(letter - 32);
    if (letter == 'T' || letter == 'F') {
      answer_ = letter;
      return {};
    }
  }
  return {"The answer is " + AnswerHint() + ".", kWarning};
}

Message Form::AddChoice() {
  if (choice_count() == kMostChoices) {
    return {"A question has five choices at most.", kWarning};
  }
  // After the current choice, or at the end from the text or the answer.
  const size_t at = OnChoice() ? ChoiceIndex() + 1 : choice_count();
  // One further than `at`, since the question's text comes first in fields_.
  fields_.insert(fields_.begin() + static_cast<long>(at) + 1,
                 FieldEditor("", kTextLimit));
  // The answer's letter moves along with its choice. With b as the answer, a choice added after a
  // becomes the new b and the answer turns into c; one added after b leaves it alone.
  if (answer_ != 0 && static_cast<size_t>(answer_ - 'a') >= at) ++answer_;
  current_ = kFirstChoiceField + at;
  return {};
}

Message Form::RemoveChoice() {
  if (!OnChoice()) return {"Go to the choice to remove first.", kWarning};
  if (choice_count() == kFewestChoices) {
    return {"A question has three choices at least.", kWarning};
  }
  const size_t at = ChoiceIndex();
  fields_.erase(fields_.begin() + static_cast<long>(at) + 1);
  Message message;
  if (answer_ != 0) {
    const auto answer_at = static_cast<size_t>(answer_ - 'a');
    if (answer_at == at) {
      // The letter now belongs to the next choice or to none, so it is cleared rather than left to
      // name a wrong answer.
      answer_ = 0;
      message = {"That choice was the answer: give the answer again.",
                 kWarning};
    } else if (answer_at > at) {
      // The choices after the removed one move up a letter: with d as the answer, removing b makes
      // it c.
      --answer_;
    }
  }
  // Needed when the last choice was removed: from d of four, field 5, it goes back to c, field 4.
  // Elsewhere the number stays and now means the choice that moved up.
  if (current_ >= field_count()) current_ = field_count() - 1;
  return message;
}

// Only the answer is looked at here; any other ground for refusing comes from the save function as
// its message.
std::string Form::Unfinished() const {
  if (answer_ == 0) return "Give the answer first: " + AnswerHint() + ".";
  return "";
}

// Esc after a change: Y saves (true when the save went through), N drops
// the changes; Esc goes back to the form.
enum class Leaving { kSave, kDrop, kBack };
Leaving AskToKeep(Console& console) {
  WriteMessage(console, {"Keep the changes? Y saves them, N drops them, "
                         "Esc goes back to the form.",
                         kWarning});
  // Other keys are ignored, and the question stays in the message row.
  for (;;) {
    const Key answer = ReadFullKey(console);
    if (answer.code == 'y' || answer.code == 'Y') return Leaving::kSave;
    if (answer.code == 'n' || answer.code == 'N') return Leaving::kDrop;
    if (answer.code == kKeyEsc) return Leaving::kBack;
  }
}

}  // namespace

bool CorrectQuestion(Console& console, QuestionKind kind, int code,
                     const EditableQuestion& question,
                     const SaveCorrection& save) {
  Form form(kind, question);
  Message message;
  // True only when the question was saved. An empty text from `save` means success; anything else
  // stays in `message` for the next drawing.
  const auto try_save = [&]() {
    message = {form.Unfinished(), kWarning};
    if (!message.text.empty()) return false;
    message = {save(form.Question()), kWarning};
    return message.text.empty();
  };
  for (;;) {
    form.Draw(console, code, message);
    const Key key = ReadFullKey(console);
    // A message lasts until the next key, then makes room for what that key leaves.
    message = {};
    if (key.Is(scan::kF2)) {
      if (try_save()) return true;
    } else if (key.code != kKeyEsc) {
      message = form.Take(key);
    } else if (!form.Changed()) {
      return false;
    } else {
      const Leaving leaving = AskToKeep(console);
      if (leaving == Leaving::kDrop) return false;
      // When the save is refused, or Esc was the reply, the loop goes on and the form is drawn
      // again with its fields unchanged.
      if (leaving == Leaving::kSave && try_save()) return true;
    }
  }
}

}  // namespace talno
