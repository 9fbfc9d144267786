// CSV for spreadsheets: one question a row under a header row (kind, code,
// answer, question, choice a to choice e), written and read. The rules
// followed are set out in csv_format.cc.
#ifndef TALNO_EXCHANGE_CSV_FORMAT_H_
#define TALNO_EXCHANGE_CSV_FORMAT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_question.h"
#include "exchange/export_out.h"

namespace talno {

// The header row, and one question's row. It must pass WhyNotWritable.
void WriteCsvHeader(ExportOut& out);
void WriteCsvQuestion(const ExchangeQuestion& question, bool first,
                      ExportOut& out);
// The header row and a row for each question of a list, as one text.
std::string WriteCsv(const std::vector<ExchangeQuestion>& questions);

// A reader of CSV files (UTF-8, a byte order mark allowed), fed in pieces;
// and the same for a whole file.
std::unique_ptr<FormatReader> MakeCsvReader(QuestionSink& into);
ParsedQuestions ParseCsv(std::string_view utf8);

}  // namespace talno

#endif  // TALNO_EXCHANGE_CSV_FORMAT_H_
