// The test generators: fast printing from a count and a list of codes, and
// building a test one question at a time.
#ifndef TALNO_PAPERS_GENERATORS_H_
#define TALNO_PAPERS_GENERATORS_H_

#include <cstdint>
#include <vector>

#include "bank/question_kind.h"
#include "platform/machine.h"

namespace talno {

void FastPrintTrueFalseTest(Machine& machine);
void FastPrintMultipleChoiceTest(Machine& machine);
// Prints the test fast printing gives for `codes` (at most 32,767 of them),
// without asking for a count or codes: the same paper, answer.dat and
// answer-list offer, then the printout ends as a job.
void FastPrintChosenTest(Machine& machine, QuestionKind kind,
                         const std::vector<int16_t>& codes);
void BuildTrueFalseTest(Machine& machine);
void BuildMultipleChoiceTest(Machine& machine);

}  // namespace talno

#endif  // TALNO_PAPERS_GENERATORS_H_
