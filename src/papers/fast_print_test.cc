// Placeholder until this part is built.
#include "papers/test_generators.h"

namespace talno {
void FastPrintTrueFalseTest(Machine&) {}
void FastPrintMultipleChoiceTest(Machine&) {}
}  // namespace talno
