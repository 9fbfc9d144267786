/*
 * The search line and the code prompt redraw the whole list screen before each key, with what has
 * been typed so far as its message, so the list above shows where the selection now stands. The
 * yes-or-no question is drawn once and then waits. A search folds the typed words, goes through
 * the view's folded texts and moves the selection through the view's list.
 */
#include "editor/list_lines.h"

#include <string>
#include <vector>

#include "editor/editor_look.h"
#include "editor/find_words.h"
#include "ui/field_editor.h"

namespace talno {
namespace {

using namespace look;

constexpr size_t kFindLength = 40;
constexpr int kFindPrompt = 6;  // "Find: "
constexpr int kMaxCodeDigits = 5;

std::string Matches(int count) {
  if (count == 0) return "no question holds them";
  return std::to_string(count) +
         (count == 1 ? " question holds them" : " questions hold them");
}

}  // namespace

Message FindNext(KindView& view, const std::string& words) {
  const std::vector<std::string> wanted = WordsToFind(words);
  if (wanted.empty()) return {"Press / and type the words to find.", kInfo};
  // The search starts after the selected question and wraps round to it: with 3 and 5 holding the
  // words and 5 selected, it finds 3. A sole match already selected is found again.
  const Found found = FindHolding(view.Folded(), view.list.selected(), wanted);
  if (found.next < 0) return {"No question holds \"" + words + "\".", kWarning};
  view.list.Select(found.next);
  return {"Question " + std::to_string(found.next + 1) + " holds \"" + words +
              "\" (" + Matches(found.count) + ").",
          kInfo};
}

std::string FindLine(Console& console, KindView& view, std::string words) {
  FieldEditor line(std::move(words), kFindLength);
  for (;;) {
    const std::vector<std::string> wanted = WordsToFind(line.text());
    const Found found =
        FindHolding(view.Folded(), view.list.selected(), wanted);
    std::string text = "Find: " + line.text();
    text.resize(kFindPrompt + kFindLength + 2, ' ');
    if (!wanted.empty()) text += Matches(found.count);
    DrawListScreen(console, view, {text, kInfo});
    // Drawing leaves the cursor after the message, so it is put back among the words; the message
    // begins in column 3.
    console.GotoXY(3 + kFindPrompt + static_cast<int>(line.cursor()),
                   kMessageRow);
    const Key key = ReadFullKey(console);
    if (key.code == kKeyEsc) return line.text();
    if (key.code == kKeyEnter || key.Is(scan::kF3)) {
      // `found` still holds here: this key changed neither the words nor the selection. The next
      // round searches on from the new selection.
      if (found.next >= 0) view.list.Select(found.next);
      continue;
    }
    if (line.Take(key) == FieldEditor::Edit::kNotMine)
      (void)view.list.Take(key);
  }
}

Message GoToCode(Console& console, KindView& view, uint8_t first) {
  std::string digits(1, static_cast<char>(first));
  for (;;) {
    DrawListScreen(console, view,
                   {"Go to the question of code: " + digits, kInfo});
    const Key key = ReadFullKey(console);
    if (key.code == kKeyEsc) return {};
    if (key.code == kKeyBackspace) {
      // At least one digit is held here, so pop_back never meets an empty string.
      digits.pop_back();
      if (digits.empty()) return {};
    } else if (key.code >= '0' && key.code <= '9') {
      // Five digits at most keep std::stoi within an int; a sixth is ignored.
      if (digits.size() < kMaxCodeDigits) digits += static_cast<char>(key.code);
    } else if (key.code == kKeyEnter) {
      const int code = std::stoi(digits);
      if (code >= 1 && code <= view.count()) {
        view.list.Select(code - 1);
        return {};
      }
      if (view.count() == 0)
        return {"There are no questions to go to.", kWarning};
      return {"There is no question " + digits + ": the codes run from 1 to " +
                  std::to_string(view.count()) + ".",
              kWarning};
    }
  }
}

bool AskYesNo(Console& console, const KindView& view,
              const std::string& question) {
  DrawListScreen(console, view, {question, kWarning});
  for (;;) {
    const Key key = ReadFullKey(console);
    if (key.code == 'y' || key.code == 'Y') return true;
    if (key.code == 'n' || key.code == 'N' || key.code == kKeyEsc) return false;
  }
}

}  // namespace talno
