// Placeholder until this part is built.
#include "bank/question_bank.h"

namespace talno {
MultipleChoiceFiles MultipleChoiceFiles::Bank(Machine& m) {
  return MultipleChoiceFiles{TextFile(m, kMultipleChoiceQuestionFile),
                             {TextFile(m, "mcchoice.001"), TextFile(m, "mcchoice.002"), TextFile(m, "mcchoice.003")}};
}
MultipleChoiceFiles MultipleChoiceFiles::Scratch(Machine& m) {
  return MultipleChoiceFiles{TextFile(m, kMultipleChoiceScratchFile),
                             {TextFile(m, "mctemc1.dat"), TextFile(m, "mctemc2.dat"), TextFile(m, "mctemc3.dat")}};
}
void SaveTrueFalseQuestion(TextFile&, TextFile&) {}
void SaveMultipleChoiceQuestion(int, MultipleChoiceFiles&, MultipleChoiceFiles&) {}
bool ReadTrueFalseQuestion(TextFile&, int16_t, TrueFalseQuestion&) { return false; }
bool ReadMultipleChoiceQuestion(MultipleChoiceFiles&, int16_t, MultipleChoiceQuestion&) { return false; }
bool ReadNextTrueFalseQuestion(TextFile&, TrueFalseQuestion&) { return false; }
bool ReadNextMultipleChoiceQuestion(TextFile&, MultipleChoiceQuestion&) { return false; }
}  // namespace talno
