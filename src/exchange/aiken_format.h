// Aiken, the line-by-line multiple-choice format that learning platforms
// import: writing the bank's multiple-choice questions in it and reading
// them back. The rules followed are set out in aiken_format.cc.
#ifndef TALNO_EXCHANGE_AIKEN_FORMAT_H_
#define TALNO_EXCHANGE_AIKEN_FORMAT_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_question.h"
#include "exchange/export_out.h"

namespace talno {

// Why Aiken cannot hold a multiple-choice question (a text of blanks only
// would read as the blank line between questions, a text that looks like an
// ANSWER line as that line), or nothing. True/false questions it never holds.
std::optional<std::string> WhyAikenCannotHold(const ExchangeQuestion& question);

// One question in Aiken, followed by a blank line. It must be multiple
// choice and pass WhyNotWritable and WhyAikenCannotHold.
void WriteAikenQuestion(const ExchangeQuestion& question, bool first,
                        ExportOut& out);
// The same for a list, as one text.
std::string WriteAiken(const std::vector<ExchangeQuestion>& questions);

// A reader of Aiken files (UTF-8, a byte order mark and CR LF line ends
// allowed), fed in pieces; and the same for a whole file.
std::unique_ptr<FormatReader> MakeAikenReader(QuestionSink& into);
ParsedQuestions ParseAiken(std::string_view utf8);

}  // namespace talno

#endif  // TALNO_EXCHANGE_AIKEN_FORMAT_H_
