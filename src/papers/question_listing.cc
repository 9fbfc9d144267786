// Placeholder until this part is built.
#include "papers/question_listing.h"

namespace talno {
void ListTrueFalseQuestions(Machine&) {}
void ListMultipleChoiceQuestions(Machine&) {}
}  // namespace talno
