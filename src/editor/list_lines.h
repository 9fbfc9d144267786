// The lines the list screen opens in its message row: the search line, the
// code to go to, and a question answered with Y or N.
#ifndef TALNO_EDITOR_LIST_LINES_H_
#define TALNO_EDITOR_LIST_LINES_H_

#include <string>

#include "editor/kind_view.h"
#include "editor/list_screen.h"
#include "platform/terminal/console.h"
#include "ui/keys.h"

namespace talno {

// The search line, opened by "/" with the words of the last search: Enter
// and F3 select the next question holding every word, the line tells how
// many do, the moving keys move the list, Esc closes it. Returns the words.
std::string FindLine(Console& console, KindView& view, std::string words);

// Selects the next question holding `words` (F3 outside the search line);
// the message tells what happened.
Message FindNext(KindView& view, const std::string& words);

// The code to go to, begun with the digit `first`: more digits, Backspace,
// Enter to go, Esc to give up.
Message GoToCode(Console& console, KindView& view, uint8_t first);

// Shows `question` in the message row until Y (true) or N or Esc (false).
bool AskYesNo(Console& console, const KindView& view,
              const std::string& question);

}  // namespace talno

#endif  // TALNO_EDITOR_LIST_LINES_H_
