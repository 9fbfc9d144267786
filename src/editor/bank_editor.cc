/*
 * Shows one kind of question at a time as a list and turns keys into corrections, removals,
 * printing, undo and the return of a kept bank. Run draws the shown view, waits for a key or a
 * change in the folder, and hands the key to Take, which picks the action. An action works through
 * the bank's edit functions, reloads its view and leaves its result in message_ for the next
 * drawing. Edits that succeed are pushed on changes_, which both kinds share, and Undo takes them
 * back from the newest.
 */
#include "editor/bank_editor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "editor/editor_look.h"
#include "editor/kind_view.h"
#include "editor/list_lines.h"
#include "editor/list_screen.h"
#include "editor/question_form.h"
#include "papers/generators.h"
#include "platform/files/folder_watch.h"
#include "ui/keys.h"

namespace talno {
namespace {

using namespace look;

constexpr int kHighestPrintableCode = 32767;  // codes are 16-bit numbers

Message ChangedElsewhere() {
  return {
      "Another program changed these questions: here they are as they "
      "are now.",
      kInfo};
}

const Message kChangedElsewhere = {
    "Another program changed these questions: here they are as they are now.",
    kInfo};

const char* KindWords(QuestionKind kind) {
  return kind == QuestionKind::kTrueFalse ? "true/false" : "multiple-choice";
}

// One change made in this run, with what undoes it.
struct Change {
  enum class What { kCorrected, kRemoved, kRestored };
  What what;
  QuestionKind kind;
  // Codes count from 1; 0 marks a kRestored change, which concerns the bank and no single
  // question.
  int code = 0;
  EditableQuestion before;  // the question as it was
  // Filled for kCorrected alone; Undo hands it to ReplaceQuestion as the counterpart of `before`.
  EditableQuestion after;   // as the correction left it
};

class Editor {
 public:
  explicit Editor(Machine& machine)
      : machine_(machine),
        views_{KindView(QuestionKind::kTrueFalse,
                        ListRows(QuestionKind::kTrueFalse)),
               KindView(QuestionKind::kMultipleChoice,
                        ListRows(QuestionKind::kMultipleChoice))} {
    // Both kinds are read at the start, though just one is shown.
    for (KindView& view : views_) view.Load(machine_);
  }

  void Run();

 private:
  // Acts on a key of the list; false for the keys that leave.
  bool Take(Key key);
  // The kind's enum value is the index, so views_ must be built in the order of QuestionKind:
  // true/false at 0, multiple-choice at 1.
  KindView& Shown() { return views_[static_cast<size_t>(shown_)]; }
  KindView& ViewOf(QuestionKind kind) {
    return views_[static_cast<size_t>(kind)];
  }
  Message Standing();
  // Why the shown bank cannot be changed now, or nullopt.
  std::optional<Message> Refusal();

  void Correct();
  void Remove();
  void Print();
  void Undo();
  void Restore();

  Machine& machine_;
  FolderWatch watch_;  // wakes the list when another program saves
  std::array<KindView, 2> views_;
  QuestionKind shown_ = QuestionKind::kTrueFalse;
  // Used as a stack: the newest change is last, and it must be undone first, since an older
  // change's code is only right once later removals are taken back.
  std::vector<Change> changes_;
  std::string words_;  // of the last search
  Message message_;    // what the last key did, shown once
};

// Picks the line to show by urgency: the last key's result, then a reading that stopped early,
// then the standing help.
Message Editor::Standing() {
  if (!message_.text.empty()) return message_;
  const KindView& view = Shown();
  if (!view.reads_whole()) {
    return {"Reading stopped: " + view.contents.stopped, kWarning};
  }
  return {"Q or Esc leaves the editor, F1 shows every key.", kHeading};
}

// Correct and Remove ask this before they touch a bank. Restore does not, so a bank that reads
// only in part can still be replaced by a kept one.
std::optional<Message> Editor::Refusal() {
  const KindView& view = Shown();
  if (view.reads_whole()) return std::nullopt;
  return Message{
      "Not changed, the files do not read whole: " + view.contents.stopped,
      kWarning};
}

void Editor::Run() {
  Console& console = machine_.console;
  for (;;) {
    DrawListScreen(console, Shown(), Standing());
    const std::optional<Key> key = ReadFullKeyOrReadable(console, watch_.fd());
    // No key means the watch's descriptor woke the wait. It has to be drained, or the next wait
    // would find it readable still and return at once.
    if (!key) {
      // A file in the folder changed: the list is read again if it was one
      // of the bank's. The message stays.
      watch_.Drain();
      if (Shown().LoadIfChanged(machine_)) message_ = ChangedElsewhere();
      continue;
    }
    // Cleared only once a key has come, so a wake by the folder does not wipe a result before it
    // is read.
    message_ = {};
    if (Shown().LoadIfChanged(machine_)) {
      // The key was meant for the list as it was: it is not acted on.
      message_ = ChangedElsewhere();
      continue;
    }
    if (!Take(*key)) return;
  }
}

bool Editor::Take(Key key) {
  KindView& view = Shown();
  // The list gets each key first; what it takes never reaches the commands below.
  if (view.list.Take(key)) return true;
  // Keys without a character are told apart by scan code. All of them stay in the editor, whether
  // or not they did something.
  if (key.code == 0) {
    if (key.Is(scan::kF1)) ShowEditorKeys(machine_.console);
    if (key.Is(scan::kF3)) message_ = FindNext(view, words_);
    if (key.Is(scan::kDel)) Remove();
    return true;
  }
  // The digit is passed on as the start of the code being typed.
  if (key.code >= '0' && key.code <= '9') {
    message_ = GoToCode(machine_.console, view, key.code);
    return true;
  }
  // Letters small or capital.
  const int letter =
      key.code >= 'a' && key.code <= 'z' ? key.code - 32 : key.code;
  switch (letter) {
    case 'Q':
    case kKeyEsc:
      return false;
    case kKeyTab:
      // Run checks only the shown view for changes, so the one being switched to may be stale and
      // is checked here. It was not on screen, so no notice is given.
      shown_ = shown_ == QuestionKind::kTrueFalse
                   ? QuestionKind::kMultipleChoice
                   : QuestionKind::kTrueFalse;
      (void)Shown().LoadIfChanged(machine_);
      break;
    case '/':
      words_ = FindLine(machine_.console, view, words_);
      break;
    case kKeyEnter:
      Correct();
      break;
    case ' ':
      // An empty list has no selected question to mark.
      if (view.count() > 0) view.ToggleMark(view.selected_code());
      break;
    case 'P':
      Print();
      break;
    case 'U':
      Undo();
      break;
    case 'R':
      Restore();
      break;
    default:
      break;
  }
  return true;
}

void Editor::Correct() {
  KindView& view = Shown();
  if (view.count() == 0) return;
  if (auto refusal = Refusal()) {
    message_ = *refusal;
    return;
  }
  const int code = view.selected_code();
  // Taken before the form opens: it goes to ReplaceQuestion with the new text and is what Undo
  // writes back.
  const EditableQuestion before = view.selected();
  // The form saves through this callback, which returns the reason for a refusal, or an empty
  // string once the question is saved. The change is recorded inside it, so a refused save leaves
  // nothing to undo.
  const bool saved = CorrectQuestion(
      machine_.console, view.kind, code, before,
      [&](const EditableQuestion& question) -> std::string {
        const EditOutcome outcome =
            ReplaceQuestion(machine_, view.kind, code, question, &before);
        if (!outcome.done) return "Not saved: " + outcome.refused;
        changes_.push_back(
            {Change::What::kCorrected, view.kind, code, before, question});
        return "";
      });
  // Reloaded even when nothing was saved, as a refusal may mean that the files differ from the
  // list.
  view.Load(machine_);
  if (saved)
    message_ = {"Question " + std::to_string(code) + " is saved.", kInfo};
}

void Editor::Remove() {
  KindView& view = Shown();
  if (view.count() == 0) return;
  if (auto refusal = Refusal()) {
    message_ = *refusal;
    return;
  }
  const int code = view.selected_code();
  // The warning about moving codes is left out for the last question. With 5 questions, removing 3
  // turns 4 and 5 into 3 and 4, while removing 5 moves none.
  const std::string question =
      "Remove question " + std::to_string(code) +
      (code < view.count() ? "? The questions after it move up one code. Y/N"
                           : "? Y/N");
  if (!AskYesNo(machine_.console, view, question)) return;
  const EditableQuestion before = view.selected();
  const EditOutcome outcome =
      RemoveQuestion(machine_, view.kind, code, &before);
  if (outcome.done) {
    changes_.push_back({Change::What::kRemoved, view.kind, code, before, {}});
    // Marks are kept as codes, so they have to follow the questions that moved up; a refused
    // removal must leave them alone.
    view.MarksAfterRemoval(code);
    message_ = {"Question " + std::to_string(code) + " is removed.", kInfo};
  } else {
    message_ = {"Not removed: " + outcome.refused, kWarning};
  }
  view.Load(machine_);
}

void Editor::Print() {
  KindView& view = Shown();
  if (view.marks.empty()) {
    message_ = {"Mark the questions of the test with Space first.", kInfo};
    return;
  }
  std::vector<int16_t> codes;
  for (const int code : view.marks) {
    // Checked before the narrowing below, where 32768 would turn into -32768. One such mark stops
    // the whole test before anything is printed.
    if (code > kHighestPrintableCode) {
      message_ = {"Question " + std::to_string(code) +
                      " cannot be printed: codes above 32767 cannot.",
                  kWarning};
      return;
    }
    codes.push_back(static_cast<int16_t>(code));
  }
  FastPrintChosenTest(machine_, view.kind, codes);
  view.Load(machine_);
  message_ = {"The test of " + std::to_string(codes.size()) +
                  (codes.size() == 1 ? " question is printed."
                                     : " questions is printed."),
              kInfo};
}

void Editor::Undo() {
  if (changes_.empty()) {
    message_ = {
        "Nothing to undo: the bank is as it was when the editor opened.",
        kInfo};
    return;
  }
  // A copy, because pop_back destroys the entry while its code is still needed.
  const Change change = changes_.back();
  // The change may belong to the kind not on screen; switching to it lets the user see what is
  // undone.
  shown_ = change.kind;
  KindView& view = ViewOf(change.kind);
  EditOutcome outcome;
  std::string what;
  switch (change.what) {
    case Change::What::kCorrected:
      outcome = ReplaceQuestion(machine_, change.kind, change.code,
                                change.before, &change.after);
      what = "the correction of question " + std::to_string(change.code);
      break;
    case Change::What::kRemoved:
      outcome =
          InsertQuestion(machine_, change.kind, change.code, change.before);
      // The question goes back in at its old code, so the marks from there on shift again.
      if (outcome.done) view.MarksAfterInsertion(change.code);
      what = "the removal of question " + std::to_string(change.code);
      break;
    case Change::What::kRestored:
      // A restore first keeps the bank it replaces as the newest copy, so restoring once more
      // brings that bank back. If copy 7 was restored, the replaced bank became copy 8; undoing
      // restores 8 and keeps the current bank as 9. This relies on no newer copy of the kind
      // having been kept in between.
      outcome = RestoreLastStartOver(machine_, change.kind);
      if (outcome.done) view.marks.clear();
      what = "the return of the kept bank";
      break;
  }
  view.Load(machine_);
  // The change stays on the stack after a refusal, so U tries the same one again.
  if (!outcome.done) {
    message_ = {"Cannot undo " + what + ": " + outcome.refused, kWarning};
    return;
  }
  changes_.pop_back();
  // Rows count from 0 and codes from 1: question 12 is row 11. A restore has code 0 and selects no
  // row.
  if (change.code > 0) view.list.Select(change.code - 1);
  message_ = {"Undone: " + what + ".", kInfo};
}

void Editor::Restore() {
  KindView& view = Shown();
  // Read here only to name the copy's time in the question; RestoreLastStartOver looks up the
  // newest copy again for itself.
  const std::optional<std::string> kept = LastStartOver(machine_, view.kind);
  if (!kept) {
    message_ = {std::string("No start-over of the ") + KindWords(view.kind) +
                    " questions has been kept.",
                kInfo};
    return;
  }
  if (!AskYesNo(machine_.console, view,
                std::string("Bring back the ") + KindWords(view.kind) +
                    " bank kept " + *kept +
                    "? The bank shown is kept the same way. Y/N")) {
    return;
  }
  const EditOutcome outcome = RestoreLastStartOver(machine_, view.kind);
  if (outcome.done) {
    // No question texts are stored, since the replaced bank lies in the start-over folder and is
    // fetched from there.
    changes_.push_back({Change::What::kRestored, view.kind, 0, {}, {}});
    // The marked codes belonged to the replaced bank and would now point at other questions.
    view.marks.clear();
    message_ = {"The kept bank is back.", kInfo};
  } else {
    message_ = {"Not brought back: " + outcome.refused, kWarning};
  }
  view.Load(machine_);
}

}  // namespace

// Returns when the user leaves with Q or Esc. The undo history and the marks live in the Editor
// and end with it.
void EditBank(Machine& machine) {
  Editor editor(machine);
  editor.Run();
}

}  // namespace talno
