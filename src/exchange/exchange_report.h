// What an export writes and leaves out, and the lines an import tells.
#ifndef TALNO_EXCHANGE_EXCHANGE_REPORT_H_
#define TALNO_EXCHANGE_EXCHANGE_REPORT_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchange/bank_exchange.h"
#include "exchange/chunked_export.h"
#include "exchange/exchange_question.h"
#include "exchange/export_out.h"
#include "exchange/format_table.h"
#include "exchange/question_exporter.h"
#include "platform/files/file_host.h"
#include "platform/io_status.h"

namespace talno {

// The line told for a question of the bank that `format` cannot hold
// ("mcquest.dat line 7 left out: REASON"), or nothing when it can.
std::optional<std::string> LeftOutLine(const ExchangeQuestion& question,
                                       const ExchangeFormat& format);

// Writes the chosen kinds of the bank of the current folder to `out` in
// `format`, and hands the line of each question left out to `left_out`, in
// the order of the bank; each question as it is read, or in chunks on
// worker threads as `plan` says (chunked_export.h), with the same result.
// False when there is no bank. A failed read is checked (RuntimeError); a
// failed write stays in `out`'s error.
bool ExportBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
                const ExchangeFormat& format, ExportOut& out,
                const LeftOutTeller& left_out,
                const ExportPlan& plan = MachineExportPlan());

struct ExportText {
  std::string text;                   // the questions `format` can hold
  std::vector<std::string> left_out;  // a line for each one it cannot
};
// The same for questions held in memory, for tests.
ExportText WriteExport(const std::vector<ExchangeQuestion>& questions,
                       const ExchangeFormat& format);

// "FILE:LINE: REASON" for a refused question of the file `file`.
std::string RefusalLine(const std::string& file, const Refusal& refusal);

// "Added 1 true/false question (code 4) and 2 multiple-choice questions
// (codes 7-8); 3 characters given their nearest code page 437 form; 1
// question refused.\n": the characters (of the questions added) and the
// refused part only when there are some.
std::string AddedLine(const AddedCodes& added, size_t refused,
                      size_t replaced = 0);

// "Nothing added: 2 questions refused; --skip-invalid adds the other 5.\n"
std::string NothingAddedLine(size_t refused, size_t others);

}  // namespace talno

#endif  // TALNO_EXCHANGE_EXCHANGE_REPORT_H_
