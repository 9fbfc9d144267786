// The bank of the current folder as exchange records: read whole for an
// export, and added to by an import through the same saves as the entry
// screens use.
#ifndef TALNO_EXCHANGE_BANK_EXCHANGE_H_
#define TALNO_EXCHANGE_BANK_EXCHANGE_H_

#include <vector>

#include "exchange/exchange_question.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno {

// The kinds a command works on.
struct ExchangeKinds {
  bool true_false = true;
  bool multiple_choice = true;
};

struct BankContents {
  // True/false questions first, then multiple choice, each in code order.
  std::vector<ExchangeQuestion> questions;
  // Whether a question file of a chosen kind exists at all.
  bool found = false;
};

// Reads the chosen kinds by the bank's reading rules. A question file that
// does not exist holds nothing (the bank was never created); every other
// failure is checked and ends the command with the run-time error.
BankContents ReadBank(FileHost& host, IoStatus& io, ExchangeKinds kinds);

// The codes the added questions got.
struct AddedCodes {
  std::vector<int> true_false;
  std::vector<int> multiple_choice;
};

// Adds the questions at the end of the bank, in their order, each saved as
// the entry screens save a confirmed question (opening the bank as their
// "N" does, and creating a bank that does not exist yet). `added` grows as
// each save completes, so that it tells what was added when a failure (a
// RuntimeError) ends the run part of the way through.
void AddToBank(FileHost& host, IoStatus& io,
               const std::vector<ExchangeQuestion>& questions,
               AddedCodes& added);

}  // namespace talno

#endif  // TALNO_EXCHANGE_BANK_EXCHANGE_H_
