// The question bank: the records read back from it, the files that hold it,
// and the rules that append a question and find one by its code.
#ifndef TALNO_BANK_QUESTION_BANK_H_
#define TALNO_BANK_QUESTION_BANK_H_

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "platform/text_file.h"

namespace talno {

inline constexpr char kTrueFalseQuestionFile[] = "tfquest.dat";
inline constexpr char kTrueFalseScratchFile[] = "tftem.dat";
inline constexpr char kMultipleChoiceQuestionFile[] = "mcquest.dat";
inline constexpr char kMultipleChoiceScratchFile[] = "mctem.dat";

struct TrueFalseQuestion {
  char answer = 0;   // 'T' or 'F'
  std::string text;  // keeps the blank after the answer letter
};

struct MultipleChoiceQuestion {
  int16_t choice_count = 0;  // 3, 4 or 5
  char answer = 0;           // 'a' to 'e'
  std::string text;          // keeps the blank after the answer letter
  std::array<std::string, 5> choices;  // a to e; the first choice_count used
};

// mcquest.dat and the choice files mcchoice.001 (3 choices), .002 (4) and
// .003 (5), or their scratch twins mctem.dat and mctemc1.dat to mctemc3.dat.
struct MultipleChoiceFiles {
  static MultipleChoiceFiles Bank(Machine& machine);
  static MultipleChoiceFiles Scratch(Machine& machine);
  // The choice file for a count of 3, 4 or 5.
  TextFile& ChoicesFor(int choice_count) { return choices[choice_count - 3]; }

  TextFile questions;
  std::array<TextFile, 3> choices;
};

// Copies the pending question of tftem.dat to the end of tfquest.dat (held
// open for appending by the entry screen) and flushes it.
void SaveTrueFalseQuestion(TextFile& scratch, TextFile& bank);
// Copies the pending question and its choice_count choices from the scratch
// files to the ends of the bank files and flushes them.
// Both saves are all or nothing: when a step fails, the bank files are cut
// back to their lengths before the save, then the RuntimeError goes on.
void SaveMultipleChoiceQuestion(int choice_count, MultipleChoiceFiles& scratch,
                                MultipleChoiceFiles& bank);

// Finds question `code` (the 1-based line number), opening the files again
// at their start. False when the code names no question: 0 or less, or
// beyond the last line; `question` is then left empty.
bool ReadTrueFalseQuestion(TextFile& bank, int16_t code,
                           TrueFalseQuestion& question);
bool ReadMultipleChoiceQuestion(MultipleChoiceFiles& bank, int16_t code,
                                MultipleChoiceQuestion& question);

// Reading a whole bank in code order, from a question file opened for
// reading: the next question line (no choices), false at the end.
bool ReadNextTrueFalseQuestion(TextFile& bank, TrueFalseQuestion& question);
bool ReadNextMultipleChoiceQuestion(TextFile& bank,
                                    MultipleChoiceQuestion& question);

}  // namespace talno

#endif  // TALNO_BANK_QUESTION_BANK_H_
