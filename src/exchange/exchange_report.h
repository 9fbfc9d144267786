// What an export writes and leaves out, and the lines an import tells.
#ifndef TALNO_EXCHANGE_EXCHANGE_REPORT_H_
#define TALNO_EXCHANGE_EXCHANGE_REPORT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/bank_exchange.h"
#include "exchange/exchange_question.h"
#include "exchange/format_table.h"

namespace talno {

struct ExportText {
  std::string text;  // the questions `format` can hold, written in it
  // One line for each question left out: "mcquest.dat line 7 left out:
  // REASON".
  std::vector<std::string> left_out;
};

// The bank's `questions` written in `format`, less those it cannot hold.
ExportText WriteExport(const std::vector<ExchangeQuestion>& questions,
                       const ExchangeFormat& format);

// "FILE:LINE: REASON" for a refused question of the file `file`.
std::string RefusalLine(const std::string& file, const Refusal& refusal);

// "Added 1 true/false question (code 4) and 2 multiple-choice questions
// (codes 7-8); 1 question refused.\n": runs of codes as ranges, the refused
// part only when some were.
std::string AddedLine(const AddedCodes& added, size_t refused);

// "Nothing added: 2 questions refused; --skip-invalid adds the other 5.\n"
std::string NothingAddedLine(size_t refused, size_t others);

}  // namespace talno

#endif  // TALNO_EXCHANGE_EXCHANGE_REPORT_H_
