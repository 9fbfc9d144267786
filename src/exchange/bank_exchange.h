// The bank of the current folder as exchange records: read question by
// question for an export, and added to by an import as one commit per kind.
#ifndef TALNO_EXCHANGE_BANK_EXCHANGE_H_
#define TALNO_EXCHANGE_BANK_EXCHANGE_H_

#include <cstddef>
#include <functional>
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

// Reads the chosen kinds by the bank's reading rules and hands each
// question to `each`, true/false first, then multiple choice, each in code
// order; the record handed over is reused for the next. False when no
// question file of a chosen kind exists (the bank was never created); every
// other failure is checked and ends the command with the run-time error.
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
