#include "editor/kind_view.h"

#include <algorithm>
#include <utility>

namespace talno {

void KindView::Load(Machine& machine) {
  // The stamp first: a change made while the files are read is seen the
  // next time round.
  stamp = StampBank(machine, kind);
  contents = ReadEditableBank(machine, kind);
  folded_.clear();
  folded_made_ = false;
  list.SetCount(count());
  std::erase_if(marks, [&](int code) { return code > count(); });
}

const FoldedTexts& KindView::Folded() {
  if (folded_made_) return folded_;
  // One buffer for all, sized first so that the views into it stay good;
  // text and choices apart, so that no word is found across two of them.
  size_t size = 0;
  for (const EditableQuestion& question : contents.questions) {
    size += question.text.size();
    for (const std::string& choice : question.choices)
      size += choice.size() + 1;
  }
  folded_all_.clear();
  folded_all_.reserve(size + size / 16);  // room for letters folding to two
  std::vector<size_t> ends;
  ends.reserve(contents.questions.size());
  for (const EditableQuestion& question : contents.questions) {
    FoldForFind(question.text, folded_all_);
    for (const std::string& choice : question.choices) {
      folded_all_ += '\n';
      FoldForFind(choice, folded_all_);
    }
    ends.push_back(folded_all_.size());
  }
  folded_.clear();
  folded_.reserve(ends.size());
  size_t begin = 0;
  for (const size_t end : ends) {
    folded_.push_back(std::string_view(folded_all_).substr(begin, end - begin));
    begin = end;
  }
  folded_made_ = true;
  return folded_;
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
