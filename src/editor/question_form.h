// The form in which a question is corrected: its text, its answer and, for
// multiple choice, its choices a to e, one field each.
#ifndef TALNO_EDITOR_QUESTION_FORM_H_
#define TALNO_EDITOR_QUESTION_FORM_H_

#include <functional>
#include <string>

#include "bank/bank_edits.h"
#include "bank/question_kind.h"
#include "platform/terminal/console.h"

namespace talno {

// Saves the corrected question; returns why it was refused, or "" when it
// was saved.
using SaveCorrection = std::function<std::string(const EditableQuestion&)>;

// Shows question `code` in the form until it is saved (true) or left
// without saving (false).
bool CorrectQuestion(Console& console, QuestionKind kind, int code,
                     const EditableQuestion& question,
                     const SaveCorrection& save);

}  // namespace talno

#endif  // TALNO_EDITOR_QUESTION_FORM_H_
