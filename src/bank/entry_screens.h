// The two screens on which the teacher types questions into the bank.
#ifndef TALNO_BANK_ENTRY_SCREENS_H_
#define TALNO_BANK_ENTRY_SCREENS_H_

#include "platform/machine.h"

namespace talno {

void EnterTrueFalseQuestions(Machine& machine);
void EnterMultipleChoiceQuestions(Machine& machine);

}  // namespace talno

#endif  // TALNO_BANK_ENTRY_SCREENS_H_
