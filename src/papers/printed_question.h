// What the test generators share: the question files of one kind and the
// lookup by code, a question as it goes on paper, the printer probe and the
// printed question and choice lines.
#ifndef TALNO_PAPERS_PRINTED_QUESTION_H_
#define TALNO_PAPERS_PRINTED_QUESTION_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bank/question_bank.h"
#include "bank/question_kind.h"
#include "platform/files/text_file.h"
#include "platform/machine.h"

namespace talno {

// A question of either kind as the generators print and record it.
struct PrintedQuestion {
  char answer = 0;
  std::string text;      // keeps the blank after the answer letter
  int choice_count = 0;  // choice lines printed when 3, 4 or 5
  std::array<std::string, 5> choices;
};

// The question files of one kind, opened anew for every lookup.
class QuestionFiles {
 public:
  QuestionFiles(Machine& machine, QuestionKind kind);

  // Opens the question file at its start (tested: false when it cannot be
  // opened), then for multiple choice the three choice files (checked).
  bool Open();
  // Question `code` by the bank's rule, read from the top of the files that
  // Open has just opened (once per lookup). A code that names no question (0 or
  // less, or beyond the last line) gives an empty text, no choices and the
  // missing-answer mark, never another question's lines.
  PrintedQuestion Find(int16_t code);
  // Closes whichever of the files are open.
  void Close();

 private:
  friend struct QuestionLookup;

  QuestionKind kind_;
  TextFile true_false_;
  MultipleChoiceFiles multiple_choice_;
};

// Writes `prompt` on a line of its own and reads one number, asking again
// (after CheckIntegerEntry's message) while it is not an integer. With
// `skip_rest` what follows a good number on its line is discarded; after a
// bad one the rest of the line is the next attempt.
int16_t ReadNumber(Machine& machine, const char* prompt, bool skip_rest);

// Sends `probe_line` as the tested write, then asks CheckPrinterReady (retry
// variant); while the printer refuses, sends it again after the dialog.
void ProbePrinter(Machine& machine, std::string_view probe_line);

// A text from a bank file as it goes on paper. Printed output holds no
// printer control codes, and a bank file written by another program may
// hold some (a form feed, an escape, a tab): each character below 32 is
// printed as a blank, which keeps the rest of the line where it stands. The
// screen still shows such a character as its glyph.
std::string OnPaper(std::string_view text);

// The number, a comma and the text: "3, Text of the question".
void PrintQuestionLine(Printer& printer, int number,
                       const PrintedQuestion& question);
// "a," and choice 1, "b," and choice 2, ...: one line per choice for a
// count of 3, 4 or 5, none for any other count.
void PrintChoiceLines(Printer& printer, const PrintedQuestion& question);

// The title of a test's print job: "TALNO test, 12 questions".
std::string TestTitle(int count);

}  // namespace talno

#endif  // TALNO_PAPERS_PRINTED_QUESTION_H_
