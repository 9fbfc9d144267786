/*
 * Looks up a question of either kind by its code and turns it into printed lines. A table indexed
 * by the kind supplies the open and find steps, so the generators run one loop for both kinds.
 * Open must come before each Find, since a lookup reads from the top of the files. What Find
 * returns goes on to the two print functions, where OnPaper blanks control codes just before the
 * text reaches the printer.
 */
#include "papers/printed_question.h"

#include <string>
#include <utility>

#include "papers/answer_key.h"
#include "ui/dialogs.h"

namespace talno {

// The two kinds differ in the files a lookup opens and the rule it applies;
// this table holds both.
struct QuestionLookup {
  bool (*open)(QuestionFiles& files);
  bool (*find)(QuestionFiles& files, int16_t code, PrintedQuestion& question);

  static bool OpenTrueFalse(QuestionFiles& files) {
    return files.true_false_.TryReset();
  }
  static bool OpenMultipleChoice(QuestionFiles& files) {
    MultipleChoiceFiles& bank = files.multiple_choice_;
    // Leaving here when the question file cannot be opened means the choice files are not touched.
    if (!bank.questions.TryReset()) return false;
    for (TextFile& choices : bank.choices) choices.Reset();
    return true;
  }
  static bool FindTrueFalse(QuestionFiles& files, int16_t code,
                            PrintedQuestion& question) {
    TrueFalseQuestion found;
    // The choice count stays at 0 for this kind, so PrintChoiceLines writes nothing.
    if (!FindTrueFalseQuestion(files.true_false_, code, found)) return false;
    question.answer = found.answer;
    question.text = std::move(found.text);
    return true;
  }
  static bool FindMultipleChoice(QuestionFiles& files, int16_t code,
                                 PrintedQuestion& question) {
    MultipleChoiceQuestion found;
    if (!FindMultipleChoiceQuestion(files.multiple_choice_, code, found)) {
      return false;
    }
    question.answer = found.answer;
    question.text = std::move(found.text);
    question.choice_count = found.choice_count;
    question.choices = std::move(found.choices);
    return true;
  }
};

namespace {

// The entries must stand in the order of the QuestionKind values, because LookupFor uses the value
// itself as the index.
constexpr QuestionLookup kLookups[] = {
    /*kTrueFalse=*/{QuestionLookup::OpenTrueFalse,
                    QuestionLookup::FindTrueFalse},
    /*kMultipleChoice=*/
    {QuestionLookup::OpenMultipleChoice, QuestionLookup::FindMultipleChoice},
};

const QuestionLookup& LookupFor(QuestionKind kind) {
  return kLookups[static_cast<int>(kind)];
}

}  // namespace

QuestionFiles::QuestionFiles(Machine& machine, QuestionKind kind)
    : kind_(kind),
      true_false_(machine, kTrueFalseQuestionFile),
      multiple_choice_(MultipleChoiceFiles::Bank(machine)) {}

bool QuestionFiles::Open() { return LookupFor(kind_).open(*this); }

PrintedQuestion QuestionFiles::Find(int16_t code) {
  PrintedQuestion question;
  if (!LookupFor(kind_).find(*this, code, question)) {
    // Both finds fill the question only on success; the reset keeps the result blank even if a
    // find were to fail halfway.
    question = PrintedQuestion{};
    question.answer = kNoAnswer;
  }
  return question;
}

void QuestionFiles::Close() {
  auto close = [](TextFile& file) {
    if (file.is_open()) file.Close();
  };
  close(true_false_);
  close(multiple_choice_.questions);
  for (TextFile& choices : multiple_choice_.choices) close(choices);
}

int16_t ReadNumber(Machine& machine, const char* prompt, bool skip_rest) {
  int16_t value = 0;
  int16_t entry = 0;
  do {
    machine.console.WriteLn(prompt);
    value = machine.console.ReadInt();
    // Pending is asked before CheckIntegerEntry deals with the entry, so a failed read keeps the
    // rest of its line.
    if (skip_rest && !machine.io.Pending()) machine.console.SkipLine();
    CheckIntegerEntry(machine, entry);
  } while (entry != 1);
  return value;
}

void ProbePrinter(Machine& machine, std::string_view probe_line) {
  do {
    machine.printer.WriteLnTested(probe_line);
  } while (CheckPrinterReady(machine, PrinterCheck::kRetry) != kPrinterReady);
}

// The control codes (below 32, and 127) would drive the printer, not print.
std::string OnPaper(std::string_view text) {
  std::string paper(text);
  for (char& c : paper) {
    // Where char is signed, byte 233 would compare as -23 and be blanked; the cast keeps it.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) c = ' ';
  }
  return paper;
}

void PrintQuestionLine(Printer& printer, int number,
                       const PrintedQuestion& question) {
  // No blank is added after the comma because the text brings its own. An empty text still prints
  // its number, as "3,".
  printer.WriteLn(std::to_string(number) + "," + OnPaper(question.text));
}

void PrintChoiceLines(Printer& printer, const PrintedQuestion& question) {
  // The upper limit also keeps the index inside the five-element choices array.
  if (question.choice_count < 3 || question.choice_count > 5) return;
  for (int i = 0; i < question.choice_count; ++i) {
    printer.WriteLn(std::string(1, static_cast<char>('a' + i)) + "," +
                    OnPaper(question.choices[i]));
  }
}

std::string TestTitle(int count) {
  return "TALNO test, " + std::to_string(count) +
         (count == 1 ? " question" : " questions");
}

}  // namespace talno
