// The bank file rules. A question is its line; its code is the line number,
// so finding question N reads the N lines before it, and for multiple choice
// the choice groups of those lines, in step, from the start every time.
#include "bank/question_bank.h"

#include <sys/types.h>

#include <array>
#include <string>
#include <vector>

namespace talno {
namespace {

bool IsChoiceCount(int count) { return count >= 3 && count <= 5; }

// A save appends to one or two bank files; it must complete or leave them as
// they were. A question line that reached mcquest.dat without its choices
// (or choices without their question) would give every later question of
// that count another question's choices, and a half-written line would join
// the next question. So the lengths are noted before the save, and when any
// step of it fails (a full or write-protected disk, a denied access) the
// files are cut back to them as far as the host allows; the run-time error
// with the failure's own number then ends the program as usual.
class AppendGuard {
 public:
  void Note(TextFile& file) {
    files_[count_] = &file;
    lengths_[count_] = file.WrittenLength();
    ++count_;
  }
  void CutBack() {
    for (int i = 0; i < count_; ++i) {
      if (lengths_[i] >= 0) files_[i]->CutBack(lengths_[i]);
    }
  }

 private:
  std::array<TextFile*, 2> files_{};
  std::array<off_t, 2> lengths_{};
  int count_ = 0;
};

// One line of tfquest.dat: the answer letter, then the text with the blank
// in front of it.
void ReadTrueFalseLine(TextFile& bank, TrueFalseQuestion& question) {
  question.answer = static_cast<char>(bank.ReadChar());
  bank.ReadRestOfLine(question.text);
  bank.SkipLine();
}

// One line of mcquest.dat: the count, a blank, the answer letter, then the
// text with the blank in front of it. A count that is not a number ends the
// program (the read is checked).
void ReadMultipleChoiceLine(TextFile& bank, MultipleChoiceQuestion& question) {
  question.choice_count = bank.ReadInt();
  bank.ReadChar();
  question.answer = static_cast<char>(bank.ReadChar());
  bank.ReadRestOfLine(question.text);
  bank.SkipLine();
}

// The next choice_count lines of a choice file are the question's choices.
void ReadChoices(TextFile& choices, MultipleChoiceQuestion& question) {
  for (int i = 0; i < question.choice_count; ++i) {
    choices.ReadRestOfLine(question.choices[i]);
    choices.SkipLine();
  }
}

}  // namespace

MultipleChoiceFiles MultipleChoiceFiles::Bank(Machine& machine) {
  return Bank(machine.files, machine.io);
}

MultipleChoiceFiles MultipleChoiceFiles::Bank(FileHost& host, IoStatus& io) {
  return MultipleChoiceFiles{
      TextFile(host, io, kMultipleChoiceQuestionFile),
      {TextFile(host, io, "mcchoice.001"), TextFile(host, io, "mcchoice.002"),
       TextFile(host, io, "mcchoice.003")}};
}

MultipleChoiceFiles MultipleChoiceFiles::Scratch(Machine& machine) {
  return MultipleChoiceFiles{
      TextFile(machine, kMultipleChoiceScratchFile),
      {TextFile(machine, "mctemc1.dat"), TextFile(machine, "mctemc2.dat"),
       TextFile(machine, "mctemc3.dat")}};
}

std::vector<TextFile*> MultipleChoiceFiles::All() {
  return {&questions, &choices[0], &choices[1], &choices[2]};
}

bool OpenBankForAdding(const std::vector<TextFile*>& files) {
  if (!files.front()->TryAppend()) return false;
  for (size_t i = 1; i < files.size(); ++i) files[i]->Append();
  // A bank file whose last line another editor left without its line end
  // would have the next question glued onto that line (and, for choices,
  // groups shifted against their questions): end that line first.
  for (TextFile* file : files) file->EndOpenLine();
  return true;
}

void CreateBank(const std::vector<TextFile*>& files) {
  for (TextFile* file : files) file->Create();
}

void SaveTrueFalseQuestion(const TrueFalseQuestion& question, TextFile& bank) {
  AppendGuard guard;
  guard.Note(bank);
  try {
    bank.Write(std::string(1, question.answer));
    bank.WriteLn(question.text);
    bank.Flush();
  } catch (const RuntimeError&) {
    guard.CutBack();
    throw;
  }
}

void SaveMultipleChoiceQuestion(const MultipleChoiceQuestion& question,
                                MultipleChoiceFiles& bank) {
  const int count = question.choice_count;
  AppendGuard guard;
  guard.Note(bank.questions);
  if (IsChoiceCount(count)) guard.Note(bank.ChoicesFor(count));
  try {
    bank.questions.Write(std::to_string(count) + ' ' + question.answer);
    bank.questions.WriteLn(question.text);
    if (IsChoiceCount(count)) {
      for (int i = 0; i < count; ++i) {
        bank.ChoicesFor(count).WriteLn(question.choices[i]);
      }
    }
    bank.questions.Flush();
    for (TextFile& choices : bank.choices) choices.Flush();
  } catch (const RuntimeError&) {
    guard.CutBack();
    throw;
  }
}

// The scratch files were written by the entry screen in the bank's own
// layout, so reading them back with the bank's line rules gives the record.
void SaveTrueFalseQuestion(TextFile& scratch, TextFile& bank) {
  scratch.Reset();  // ends the writing of it: the whole line is there
  TrueFalseQuestion question;
  ReadTrueFalseLine(scratch, question);
  SaveTrueFalseQuestion(question, bank);
}

void SaveMultipleChoiceQuestion(int choice_count, MultipleChoiceFiles& scratch,
                                MultipleChoiceFiles& bank) {
  scratch.questions.Reset();
  for (TextFile& choices : scratch.choices) choices.Reset();
  MultipleChoiceQuestion question;
  ReadMultipleChoiceLine(scratch.questions, question);
  question.choice_count = static_cast<int16_t>(choice_count);
  if (IsChoiceCount(choice_count)) {
    ReadChoices(scratch.ChoicesFor(choice_count), question);
  }
  SaveMultipleChoiceQuestion(question, bank);
}

// The lines before question N are passed over with the same reads, only
// without keeping their texts: the rest of a line and a skip to the next
// line end where a skip alone ends.
bool ReadTrueFalseQuestion(TextFile& bank, int16_t code,
                           TrueFalseQuestion& question) {
  bank.Reset();
  question = TrueFalseQuestion{};
  for (int line = 1; line < code; ++line) {
    if (bank.Eof()) return false;
    bank.ReadChar();
    bank.SkipLine();
  }
  if (code <= 0 || bank.Eof()) return false;
  ReadTrueFalseLine(bank, question);
  return true;
}

bool ReadMultipleChoiceQuestion(MultipleChoiceFiles& bank, int16_t code,
                                MultipleChoiceQuestion& question) {
  bank.questions.Reset();
  for (TextFile& choices : bank.choices) choices.Reset();
  question = MultipleChoiceQuestion{};
  for (int line = 1; line < code; ++line) {
    if (bank.questions.Eof()) return false;
    // Count, blank, answer letter, then the choice group of this count.
    const int count = bank.questions.ReadInt();
    bank.questions.ReadChar();
    bank.questions.ReadChar();
    bank.questions.SkipLine();
    if (IsChoiceCount(count)) {
      for (int i = 0; i < count; ++i) bank.ChoicesFor(count).SkipLine();
    }
  }
  if (code <= 0 || bank.questions.Eof()) return false;
  ReadMultipleChoiceLine(bank.questions, question);
  // The next group in the choice file for this count is this question's.
  if (IsChoiceCount(question.choice_count)) {
    ReadChoices(bank.ChoicesFor(question.choice_count), question);
  }
  return true;
}

bool ReadNextTrueFalseQuestion(TextFile& bank, TrueFalseQuestion& question) {
  if (bank.Eof()) return false;
  ReadTrueFalseLine(bank, question);
  return true;
}

bool ReadNextMultipleChoiceQuestion(TextFile& bank,
                                    MultipleChoiceQuestion& question) {
  if (bank.Eof()) return false;
  question.choices = {};
  ReadMultipleChoiceLine(bank, question);
  return true;
}

bool ReadNextMultipleChoiceQuestion(MultipleChoiceFiles& bank,
                                    MultipleChoiceQuestion& question) {
  if (!ReadNextMultipleChoiceQuestion(bank.questions, question)) return false;
  if (IsChoiceCount(question.choice_count)) {
    ReadChoices(bank.ChoicesFor(question.choice_count), question);
  }
  return true;
}

int CountQuestions(TextFile& bank) {
  int count = 0;
  while (!bank.Eof()) {  // the same steps as a lookup's passing over
    bank.ReadChar();
    bank.SkipLine();
    ++count;
  }
  return count;
}

}  // namespace talno
