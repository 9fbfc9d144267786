// Placeholder until this part is built.
#include "bank/entry_screens.h"

namespace talno {
void EnterTrueFalseQuestions(Machine&) {}
void EnterMultipleChoiceQuestions(Machine&) {}
}  // namespace talno
