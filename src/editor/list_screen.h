// The editor's list screen: the questions of one kind a row each, the
// choices of the selected multiple-choice question in a pane below, the
// message row and the key line; and the page of all the keys (F1).
#ifndef TALNO_EDITOR_LIST_SCREEN_H_
#define TALNO_EDITOR_LIST_SCREEN_H_

#include <string>

#include "bank/question_kind.h"
#include "editor/kind_view.h"
#include "platform/terminal/console.h"

namespace talno {

// The number of list rows the screen of `kind` has.
int ListRows(QuestionKind kind);

struct Message {
  std::string text;
  int colour = 0;
};

// Draws the whole screen; the cursor goes to the end of the message.
void DrawListScreen(Console& console, const KindView& view,
                    const Message& message);

// Writes `message` in the message row (as a prompt, the cursor after it).
void WriteMessage(Console& console, const Message& message);

// Shows every key of the editor and waits for one key.
void ShowEditorKeys(Console& console);

}  // namespace talno

#endif  // TALNO_EDITOR_LIST_SCREEN_H_
