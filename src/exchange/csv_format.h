// CSV for spreadsheets: one question a row under a header row (kind, code,
// answer, question, choice a to choice e), written and read. The rules
// followed are set out in csv_format.cc.
#ifndef TALNO_EXCHANGE_CSV_FORMAT_H_
#define TALNO_EXCHANGE_CSV_FORMAT_H_

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_question.h"

namespace talno {

// The header row and one row per question. Every question must pass
// WhyNotWritable.
std::string WriteCsv(const std::vector<ExchangeQuestion>& questions);

// Reads a CSV file (UTF-8, a byte order mark allowed).
ParsedQuestions ParseCsv(std::string_view utf8);

}  // namespace talno

#endif  // TALNO_EXCHANGE_CSV_FORMAT_H_
