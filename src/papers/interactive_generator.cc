// The interactive generator: a test built one question at a time, each with
// its code and the number it bears in the test typed by the teacher.
#include <cstdint>

#include "papers/answer_key.h"
#include "papers/generators.h"
#include "papers/printed_question.h"
#include "platform/printer/print_job.h"
#include "ui/dialogs.h"

namespace talno {
namespace {

// The twins differ only in their question files and lookup, which
// QuestionFiles holds; a true/false question has no choice lines.
void PrintBuiltTest(Machine& machine, QuestionKind kind, PrintJob& job) {
  Console& console = machine.console;
  AnswerKey key(machine);
  StartAnswerKey(key);

  console.ClrScr();
  console.TextColor(14);
  console.WriteLn(
      "Please turn on your printer and make sure that it is ON LINE .");
  console.TextColor(3);

  QuestionFiles files(machine, kind);
  int printed = 0;
  while (true) {
    if (!files.Open()) {
      NoDataCaution(machine);
      files.Close();
      CloseAnswerKey(key);
      return;
    }
    const int16_t code = ReadNumber(
        machine, "Enter the code of the question that you prefer:", false);
    const PrintedQuestion question = files.Find(code);
    const int16_t number = ReadNumber(
        machine, "What is the number of this question in this test?", true);

    ProbePrinter(machine, "  ");
    PrintQuestionLine(machine.printer, number, question);
    RecordAnswer(key, question.answer);
    PrintChoiceLines(machine.printer, question);
    job.SetTitle(TestTitle(++printed));
    SaveAnswerKey(key);

    console.WriteLn("Press any key to continue, or press \"Q\" to quit.");
    const uint8_t answer = console.ReadKey();
    if (answer == 'q' || answer == 'Q') break;
  }

  OfferAnswerList(key, OfferForm::kInteractive);
  files.Close();
  CloseAnswerKey(key);
}

// Back at the menu the test is finished: a print command gets it as a job.
void BuildTest(Machine& machine, QuestionKind kind) {
  PrintJob job(machine.printer, {"TALNO test", "test"});
  PrintBuiltTest(machine, kind, job);
}

}  // namespace

void BuildTrueFalseTest(Machine& machine) {
  BuildTest(machine, QuestionKind::kTrueFalse);
}

void BuildMultipleChoiceTest(Machine& machine) {
  BuildTest(machine, QuestionKind::kMultipleChoice);
}

}  // namespace talno
