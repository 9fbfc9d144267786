// Printing the whole bank of one kind with codes and answers.
#ifndef TALNO_PAPERS_QUESTION_LISTING_H_
#define TALNO_PAPERS_QUESTION_LISTING_H_

#include "platform/machine.h"

namespace talno {

void ListTrueFalseQuestions(Machine& machine);
void ListMultipleChoiceQuestions(Machine& machine);

}  // namespace talno

#endif  // TALNO_PAPERS_QUESTION_LISTING_H_
