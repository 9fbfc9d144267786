// The bank of the current folder as exchange records: read question by
// question for an export, and added to by an import as one commit per kind.
#ifndef TALNO_EXCHANGE_BANK_EXCHANGE_H_
#define TALNO_EXCHANGE_BANK_EXCHANGE_H_

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_batch.h"
#include "exchange/exchange_question.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno {

// The kinds a command works on.
struct ExchangeKinds {
  bool true_false = true;
  bool multiple_choice = true;
};

// A question of the bank as read: its texts are views of the read buffers,
// valid only until the next question is read.
struct BankQuestionView {
  QuestionKind kind = QuestionKind::kTrueFalse;
  char answer = 0;
  int code = 0;
  std::string_view text;  // without the blank after the answer letter
  // The choices, a onward; none when the count the question line gives is
  // not 3, 4 or 5.
  std::span<const std::string_view> choices;
};

// Reads the chosen kinds by the bank's reading rules and hands each
// question to `each`, true/false first, then multiple choice, each in code
// order. False when no question file of a chosen kind exists (the bank was
// never created); every other failure is checked and ends the command with
// the run-time error.
using EachQuestionView = std::function<void(const BankQuestionView&)>;
bool ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
              const EachQuestionView& each);

// Copies views into a record whose strings keep their room from one
// question to the next, also when the count of choices changes.
class RecordFiller {
 public:
  void Fill(const BankQuestionView& view, ExchangeQuestion& record);

 private:
  std::array<std::string, 5> spare_;  // the strings no choice uses now
};

// The same as records: the record handed over is reused for the next.
using EachQuestion = std::function<void(const ExchangeQuestion&)>;
bool ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
              const EachQuestion& each);

// The same, kept whole in memory, for tests.
struct BankContents {
  std::vector<ExchangeQuestion> questions;
  bool found = false;  // whether a question file of a chosen kind exists
};
BankContents ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds);

// The codes the added questions got, by kind.
struct AddedCodes {
  CodeRange true_false;
  CodeRange multiple_choice;
};

// An import's questions, staged as they are read (no memory grows with
// them), then added at the end of the bank: true/false first, then multiple
// choice, each kind as one commit that creates its bank if it does not
// exist yet (question_batch.h).
class BankImport {
 public:
  BankImport(FileHost& host, IoStatus& io) : batch_(host, io) {}

  void Stage(const ExchangeQuestion& question);
  // Lines made elsewhere for `questions` questions, staged after the rest.
  void StageMade(const MadeBatch& made, size_t questions);
  size_t staged() const { return staged_; }
  // `added` grows as each kind's commit completes, so that it tells what
  // was added when a failure (a RuntimeError) or an end request
  // (ProgramEnd) stops the rest.
  void Commit(AddedCodes& added);

 private:
  QuestionBatch batch_;
  size_t staged_ = 0;
};

// Stages and commits `questions`, for tests.
void AddToBank(FileHost& host, IoStatus& io,
               const std::vector<ExchangeQuestion>& questions,
               AddedCodes& added);

}  // namespace talno

#endif  // TALNO_EXCHANGE_BANK_EXCHANGE_H_
