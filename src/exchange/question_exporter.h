// Writes the questions of an export one by one in a format, leaving out
// and telling those the format cannot hold.
#ifndef TALNO_EXCHANGE_QUESTION_EXPORTER_H_
#define TALNO_EXCHANGE_QUESTION_EXPORTER_H_

#include <cstddef>
#include <functional>
#include <string>

#include "exchange/exchange_question.h"
#include "exchange/export_out.h"
#include "exchange/format_table.h"

namespace talno {

// Tells the line of a question left out (LeftOutLine).
using LeftOutTeller = std::function<void(const std::string&)>;

class QuestionExporter {
 public:
  QuestionExporter(const ExchangeFormat& format, ExportOut& out,
                   const LeftOutTeller& left_out)
      : format_(format), out_(out), left_out_(left_out) {}

  // Writes `question` to the output, as the first of the export when
  // `first`, or hands its line to `left_out`; whether it was written.
  // The texts' bytes are checked as they are written: the question is
  // written where it can be taken back, and taken back if one is a control
  // code. The other checks come first; a question that fails any is told
  // with the reason LeftOutLine gives, the same as if all came first.
  bool Take(const ExchangeQuestion& question, bool first);

  // Writes a question that Take has written once more, unchecked.
  void WriteAgain(const ExchangeQuestion& question, bool first) {
    format_.write_question(question, first, out_);
  }

 private:
  // At most what a format writes for `question`: each byte of a text
  // becomes at most four, and the rest of a question (marks, its code,
  // separators) takes far less than the allowance.
  static size_t MostWritten(const ExchangeQuestion& question);
  // A question too long to hold back (never one of the bank, whose texts
  // are at most 255 bytes): every check before it is written.
  bool TakeCheckedFirst(const ExchangeQuestion& question, bool first);

  const ExchangeFormat& format_;
  ExportOut& out_;
  const LeftOutTeller& left_out_;
};

}  // namespace talno

#endif  // TALNO_EXCHANGE_QUESTION_EXPORTER_H_
