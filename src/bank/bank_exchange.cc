/*
 * Copies questions between the bank's text files and lists in memory. ReadBank walks the question
 * file of each wanted kind from start to end, true/false first, and numbers the questions by their
 * place in the file. AddToBank goes the other way: it opens only the banks it needs, saves each
 * question at the end and hands back the code it got. The blank stored before a text is taken off
 * on the way out and put back on the way in.
 */
#include "bank/bank_exchange.h"

#include <string>
#include <string_view>

#include "bank/question_bank.h"
#include "platform/text_file.h"

namespace talno {
namespace {

// The bank keeps a blank between the answer letter and the text as typed.
std::string TypedText(std::string_view stored) {
  // Only one blank goes, so a text typed with a leading blank of its own keeps it: "  Is" becomes
  // " Is".
  if (stored.starts_with(' ')) stored.remove_prefix(1);
  return std::string(stored);
}

void ReadTrueFalse(FileHost& host, IoStatus& io, BankContents& contents) {
  TextFile bank(host, io, kTrueFalseQuestionFile);
  // When the file cannot be opened, `found` stays as it was, so it ends true if at least one
  // wanted kind could be read.
  if (!bank.TryReset()) return;
  contents.found = true;
  TrueFalseQuestion question;
  for (int code = 1; ReadNextTrueFalseQuestion(bank, question); ++code) {
    ExchangeQuestion out;
    out.kind = QuestionKind::kTrueFalse;
    out.answer = question.answer;
    out.text = TypedText(question.text);
    out.code = code;
    contents.questions.push_back(std::move(out));
  }
  bank.Close();
}

void ReadMultipleChoice(FileHost& host, IoStatus& io, BankContents& contents) {
  MultipleChoiceFiles bank = MultipleChoiceFiles::Bank(host, io);
  if (!bank.questions.TryReset()) return;
  contents.found = true;
  for (TextFile& choices : bank.choices) choices.Reset();
  // As a lookup does: another program starting the bank over waits until
  // the whole bank is read, and a save is seen whole or not at all.
  bank.questions.Lock(/*exclusive=*/false);
  MultipleChoiceQuestion question;
  for (int code = 1; ReadNextMultipleChoiceQuestion(bank, question); ++code) {
    ExchangeQuestion out;
    out.kind = QuestionKind::kMultipleChoice;
    out.answer = question.answer;
    out.text = TypedText(question.text);
    out.code = code;
    // Only the first `choice_count` entries belong to this question. With any other count the
    // question is still listed, without choices, so that the codes after it stay right.
    if (question.choice_count >= 3 && question.choice_count <= 5) {
      out.choices.assign(question.choices.begin(),
                         question.choices.begin() + question.choice_count);
    }
    contents.questions.push_back(std::move(out));
  }
  bank.questions.Unlock();
  for (TextFile* file : bank.All()) file->Close();
}

// Opens a bank for adding as the entry screens' "N" does, creating it when
// it was never created, and returns the code its next question gets.
int OpenForAdding(FileHost& host, IoStatus& io,
                  const std::vector<TextFile*>& files) {
  if (!OpenBankForAdding(files)) CreateBank(files);
  // A second TextFile on the same name does the counting, since the files in `files` are open for
  // adding. With 12 questions stored the next code is 13; a bank just created gives 1.
  TextFile reader(host, io, files.front()->name());
  reader.Reset();
  const int count = CountQuestions(reader);
  reader.Close();
  return count + 1;
}

}  // namespace

BankContents ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds) {
  BankContents contents;
  if (kinds.true_false) ReadTrueFalse(host, io, contents);
  if (kinds.multiple_choice) ReadMultipleChoice(host, io, contents);
  return contents;
}

void AddToBank(FileHost& host, IoStatus& io,
               const std::vector<ExchangeQuestion>& questions,
               AddedCodes& added) {
  bool any_true_false = false;
  bool any_multiple_choice = false;
  // A kind that does not occur in `questions` must not have its bank opened, or created empty.
  for (const ExchangeQuestion& question : questions) {
    (question.kind == QuestionKind::kTrueFalse ? any_true_false
                                               : any_multiple_choice) = true;
  }
  TextFile true_false(host, io, kTrueFalseQuestionFile);
  MultipleChoiceFiles multiple_choice = MultipleChoiceFiles::Bank(host, io);
  int next_true_false = 0;
  int next_multiple_choice = 0;
  if (any_true_false) {
    next_true_false = OpenForAdding(host, io, {&true_false});
  }
  if (any_multiple_choice) {
    next_multiple_choice = OpenForAdding(host, io, multiple_choice.All());
  }
  for (const ExchangeQuestion& question : questions) {
    if (question.kind == QuestionKind::kTrueFalse) {
      SaveTrueFalseQuestion({question.answer, " " + question.text}, true_false);
      // The code is noted only after the save has returned. With 4 questions stored, two added
      // ones get 5 and 6, whatever multiple-choice questions stand between them.
      added.true_false.push_back(next_true_false++);
    } else {
      MultipleChoiceQuestion record;
      record.choice_count = static_cast<int16_t>(question.choices.size());
      record.answer = question.answer;
      record.text = " " + question.text;
      for (size_t i = 0; i < question.choices.size(); ++i) {
        record.choices[i] = question.choices[i];
      }
      SaveMultipleChoiceQuestion(record, multiple_choice);
      added.multiple_choice.push_back(next_multiple_choice++);
    }
  }
  if (any_true_false) true_false.Close();
  if (any_multiple_choice) {
    for (TextFile* file : multiple_choice.All()) file->Close();
  }
}

}  // namespace talno
