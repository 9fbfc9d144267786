// The fast-printing generator: a count, then the codes as typed, several to
// a line; each question printed under its running number.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "papers/answer_key.h"
#include "papers/generators.h"
#include "papers/printed_question.h"
#include "platform/printer/print_job.h"
#include "ui/box_rows.h"
#include "ui/dialogs.h"

namespace talno {
namespace {

constexpr size_t kCodeLineBuffer = 800;  // 798 characters a typed line
constexpr int kInvalidCodePauseMs = 13250;

// The twins differ in their question files and lookup (QuestionFiles) and in
// the form of the answer-list offer.
struct FastPrintVariant {
  QuestionKind kind;
  OfferForm offer;
};

constexpr FastPrintVariant kVariants[] = {
    {QuestionKind::kTrueFalse, OfferForm::kFastTrueFalse},
    {QuestionKind::kMultipleChoice, OfferForm::kFastMultipleChoice},
};

// The notice after a code that is not an integer; the program then ends.
void ShowInvalidCodeBox(Console& console) {
  console.ClrScr();
  console.TextColor(1);
  for (int i = 0; i < 3; ++i) console.WriteLn("   ");
  console.WriteLn(DoubleRule(kDoubleTopLeft, kDoubleTopRight));
  // The small frame of columns 27 to 53 that the caution stands in.
  const std::string bar(25, kSingleHorizontal);
  console.WriteLn(FramedRow(27, kSingleTopLeft + bar + kSingleTopRight));
  std::string sides = FramedRow();
  Place(sides, 27, kSingleVertical);
  Place(sides, 53, kSingleVertical);
  console.WriteLn(sides);
  console.WriteLn(FramedRow(27, kSingleBottomLeft + bar + kSingleBottomRight));
  const char* const kTexts[] = {
      "YOU HAVE KEYED IN SOME INVALID VALUE(S)! IN THE FAST-PRINTING MODE,",
      "ONLY INTEGER VALUE IS VALID!!!",
      "FAST-PRINTING MODE CAN PERFORM WELL IF YOU USE IT CORRECTLY. SO,",
      "WE ARE NOW INVITING YOU TO READ THE USER GUIDE BY RETURNING TO",
      "DOS AND TYPE \"README\" (press enter).",
  };
  for (const char* text : kTexts) {  // rows 8 to 17, a blank row before each
    console.WriteLn(FramedRow());
    console.WriteLn(FramedRow(8, text));
  }
  console.WriteLn(FramedRow());
  console.WriteLn(FramedRow());
  console.WriteLn(DoubleRule(kDoubleBottomLeft, kDoubleBottomRight));
  for (int i = 0; i < 4; ++i) console.WriteLn("   ");
  console.TextColor(4);
  console.GotoXY(30, 6);
  console.Write("   C A U T I O N !");
  console.GotoXY(1, 7);
}

void WriteTitle(Console& console) {
  console.ClrScr();
  console.TextColor(4);
  console.WriteLn(
      "                           FAST PRINTING MODE                    ");
  console.WriteLn(
      "                           ==================                    ");
}

// The question loop: for each code from `next_code`, the question found,
// its answer recorded, the probe and the printed lines, until `count`
// questions are printed (at least one). False when the question file is
// missing: NoDataCaution has been shown and nothing printed.
bool PrintQuestions(Machine& machine, QuestionFiles& files, AnswerKey& key,
                    int16_t count, const std::function<int16_t()>& next_code) {
  int16_t number = 0;
  do {
    if (!files.Open()) {
      NoDataCaution(machine);
      return false;
    }
    const PrintedQuestion question = files.Find(next_code());
    RecordAnswer(key, question.answer);
    ++number;
    ProbePrinter(machine, " ");
    PrintQuestionLine(machine.printer, number, question);
    PrintChoiceLines(machine.printer, question);
  } while (number < count);
  return true;
}

// After the loop, both ways: the answer key made durable and offered when
// questions were printed, the files closed and the default buffer back.
void FinishTest(Machine& machine, const FastPrintVariant& variant,
                QuestionFiles& files, AnswerKey& key, bool printed) {
  if (printed) {
    SaveAnswerKey(key);
    OfferAnswerList(key, variant.offer);
  }
  files.Close();
  CloseAnswerKey(key);
  machine.console.SetLineBuffer(Console::kDefaultLineBuffer);
}

void PrintFastTest(Machine& machine, const FastPrintVariant& variant,
                   PrintJob& job) {
  Console& console = machine.console;
  WriteTitle(console);
  console.TextColor(14);
  // What follows the count on its line is dropped below, with the buffer.
  const int16_t count =
      ReadNumber(machine, "How many questions will be in this test?", false);
  job.SetTitle(TestTitle(count));

  console.WriteLn(
      "Please turn on your printer and make sure that it is ON LINE .");
  console.TextColor(15);
  console.WriteLn("Enter the codes of the questions.");
  console.TextColor(3);

  AnswerKey key(machine);
  StartAnswerKey(key);
  // Also drops whatever was typed after the count.
  console.SetLineBuffer(kCodeLineBuffer);

  QuestionFiles files(machine, variant.kind);
  const auto typed_code = [&]() -> int16_t {
    const int16_t code = console.ReadInt();
    const int status = machine.io.Read();
    if (status == kInvalidNumericFormat) {
      ShowInvalidCodeBox(console);
      console.Pause(kInvalidCodePauseMs);
      files.Close();
      CloseAnswerKey(key);
      throw ProgramEnd{0};
    }
    if (status != kIoOk) throw RuntimeError(status);
    return code;
  };
  const bool printed = PrintQuestions(machine, files, key, count, typed_code);
  FinishTest(machine, variant, files, key, printed);
}

// Back at the menu the test is finished: a print command gets it as a job.
// (The invalid-code path ends the program, which ends the job too.)
void FastPrintTest(Machine& machine, const FastPrintVariant& variant) {
  PrintJob job(machine.printer, {"TALNO test", "test"});
  PrintFastTest(machine, variant, job);
}

}  // namespace

void FastPrintTrueFalseTest(Machine& machine) {
  FastPrintTest(machine, kVariants[static_cast<int>(QuestionKind::kTrueFalse)]);
}

void FastPrintMultipleChoiceTest(Machine& machine) {
  FastPrintTest(machine,
                kVariants[static_cast<int>(QuestionKind::kMultipleChoice)]);
}

void FastPrintChosenTest(Machine& machine, QuestionKind kind,
                         const std::vector<int16_t>& codes) {
  if (codes.empty()) return;
  const FastPrintVariant& variant = kVariants[static_cast<int>(kind)];
  const auto count = static_cast<int16_t>(codes.size());
  PrintJob job(machine.printer, {TestTitle(count), "test"});
  Console& console = machine.console;
  WriteTitle(console);
  console.TextColor(14);
  console.WriteLn(
      "Please turn on your printer and make sure that it is ON LINE .");
  // The codes stand where the typed ones would, in the colour of their echo.
  console.TextColor(3);
  std::string typed;
  for (const int16_t code : codes) typed += std::to_string(code) + " ";
  console.WriteLn(typed);

  AnswerKey key(machine);
  StartAnswerKey(key);
  QuestionFiles files(machine, variant.kind);
  size_t next = 0;
  const bool printed =
      PrintQuestions(machine, files, key, count, [&] { return codes[next++]; });
  FinishTest(machine, variant, files, key, printed);
}

}  // namespace talno
