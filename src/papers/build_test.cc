// Placeholder until this part is built.
#include "papers/test_generators.h"

namespace talno {
void BuildTrueFalseTest(Machine&) {}
void BuildMultipleChoiceTest(Machine&) {}
}  // namespace talno
