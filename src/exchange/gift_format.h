// GIFT, the plain-text question format that learning platforms import:
// writing the bank's questions in it, and reading the true/false and
// multiple-choice questions of a GIFT file. The rules followed are set out in
// gift_format.cc.
#ifndef TALNO_EXCHANGE_GIFT_FORMAT_H_
#define TALNO_EXCHANGE_GIFT_FORMAT_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_question.h"
#include "exchange/export_out.h"

namespace talno {

// One question in GIFT, named by its kind and code ("TF 12", "MC 7"), with
// a blank line before it unless it is the first. It must pass
// WhyNotWritable and WhyGiftCannotHold.
void WriteGiftQuestion(const ExchangeQuestion& question, bool first,
                       ExportOut& out);
// The same for a list, as one text.
std::string WriteGift(const std::vector<ExchangeQuestion>& questions);

// Why other GIFT readers would not read a question as written (an empty
// choice, which they refuse; a text that begins with a format marker such
// as [html], or a choice that begins with a weight such as %50%, which they
// take as such), or nothing.
std::optional<std::string> WhyGiftCannotHold(const ExchangeQuestion& question);

// A reader of GIFT files (UTF-8, a byte order mark and CR LF line ends
// allowed), fed in pieces; and the same for a whole file.
std::unique_ptr<FormatReader> MakeGiftReader(QuestionSink& into);
ParsedQuestions ParseGift(std::string_view utf8);

}  // namespace talno

#endif  // TALNO_EXCHANGE_GIFT_FORMAT_H_
