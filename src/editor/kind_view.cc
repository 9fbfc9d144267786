#include "editor/kind_view.h"

#include <algorithm>
#include <utility>

#include "editor/find_words.h"

namespace talno {
namespace {

// Text and choices apart, so that no word is found across two of them.
std::string FoldedQuestion(const EditableQuestion& question) {
  size_t size = question.text.size();
  for (const std::string& choice : question.choices) size += choice.size() + 1;
  std::string all;
  all.reserve(size);
  FoldForFind(question.text, all);
  for (const std::string& choice : question.choices) {
    all += '\n';
    FoldForFind(choice, all);
  }
  return all;
}

}  // namespace

void KindView::Load(Machine& machine) {
  // The stamp first: a change made while the files are read is seen the
  // next time round.
  stamp = StampBank(machine, kind);
  contents = ReadEditableBank(machine, kind);
  folded.clear();
  folded.reserve(contents.questions.size());
  for (const EditableQuestion& question : contents.questions) {
    folded.push_back(FoldedQuestion(question));
  }
  list.SetCount(count());
  std::erase_if(marks, [&](int code) { return code > count(); });
}

bool KindView::LoadIfChanged(Machine& machine) {
  if (StampBank(machine, kind) == stamp) return false;
  Load(machine);
  return true;
}

int KindView::MarkOf(int code) const {
  const auto at = std::find(marks.begin(), marks.end(), code);
  return at == marks.end() ? 0 : static_cast<int>(at - marks.begin()) + 1;
}

void KindView::ToggleMark(int code) {
  const auto at = std::find(marks.begin(), marks.end(), code);
  if (at == marks.end()) {
    marks.push_back(code);
  } else {
    marks.erase(at);
  }
}

void KindView::MarksAfterRemoval(int code) {
  std::erase(marks, code);
  for (int& mark : marks) {
    if (mark > code) --mark;
  }
}

void KindView::MarksAfterInsertion(int code) {
  for (int& mark : marks) {
    if (mark >= code) ++mark;
  }
}

}  // namespace talno
