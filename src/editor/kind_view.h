// What the editor holds of one kind of question while it shows it: the
// questions as far as the files read, their folded words for finding, the
// stamp that tells when another program changed the files, where the list
// stands, and the questions marked for a test in the order marked.
#ifndef TALNO_EDITOR_KIND_VIEW_H_
#define TALNO_EDITOR_KIND_VIEW_H_

#include <string>
#include <vector>

#include "bank/bank_edits.h"
#include "bank/question_kind.h"
#include "editor/find_words.h"
#include "platform/machine.h"
#include "ui/scrolling_list.h"

namespace talno {

struct KindView {
  KindView(QuestionKind shown, int window_rows)
      : kind(shown), list(window_rows) {}

  // Reads the files again and keeps the selection and the marks that still
  // name a question.
  void Load(Machine& machine);
  // Loads again when another program changed the files; true when it did.
  bool LoadIfChanged(Machine& machine);

  int count() const { return static_cast<int>(contents.questions.size()); }
  // The selected question's code; 0 when the list is empty.
  int selected_code() const { return count() == 0 ? 0 : list.selected() + 1; }
  const EditableQuestion& selected() const {
    return contents.questions[static_cast<size_t>(list.selected())];
  }
  bool reads_whole() const { return contents.stopped.empty(); }
  // FoldForFind of each question's text and choices, made at the first
  // search after a load (opening a bank stays as quick as reading it).
  const FoldedTexts& Folded();

  // The place of `code` in the order marked (1 for the first), or 0.
  int MarkOf(int code) const;
  void ToggleMark(int code);
  // The marks after question `code` was taken out, or one put in at `code`:
  // the codes after it move with their questions.
  void MarksAfterRemoval(int code);
  void MarksAfterInsertion(int code);

  QuestionKind kind;
  EditableBank contents;
  BankStamp stamp;
  ScrollingList list;
  std::vector<int> marks;  // codes, in the order marked

 private:
  std::string folded_all_;  // every question's folded texts, one after another
  FoldedTexts folded_;      // each question's part of folded_all_
  bool folded_made_ = false;
};

}  // namespace talno

#endif  // TALNO_EDITOR_KIND_VIEW_H_
