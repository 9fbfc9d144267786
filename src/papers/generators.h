// The test generators: fast printing from a count and a list of codes, and
// building a test one question at a time.
#ifndef TALNO_PAPERS_GENERATORS_H_
#define TALNO_PAPERS_GENERATORS_H_

#include "platform/machine.h"

namespace talno {

void FastPrintTrueFalseTest(Machine& machine);
void FastPrintMultipleChoiceTest(Machine& machine);
void BuildTrueFalseTest(Machine& machine);
void BuildMultipleChoiceTest(Machine& machine);

}  // namespace talno

#endif  // TALNO_PAPERS_GENERATORS_H_
