/*
 * Picks a path by a size bound: a question that fits the hold is written and rewound if a control
 * code turns up, while a longer one must pass every check beforehand, as its output is not
 * rewound.
 */
#include "exchange/question_exporter.h"

#include <optional>

#include "exchange/exchange_report.h"

namespace talno {

bool QuestionExporter::Take(const ExchangeQuestion& question, bool first) {
  const size_t most = MostWritten(question);
  if (most > ExportOut::kMostHeld) return TakeCheckedFirst(question, first);
  if (WhyShapeNotWritable(question) || (format_.why_cannot_hold != nullptr &&
                                        format_.why_cannot_hold(question))) {
    // The dereference relies on LeftOutLine finding a reason whenever a check above did.
    left_out_(*LeftOutLine(question, format_));
    return false;
  }
  const size_t held = out_.Hold(most);
  // A control code noted during an earlier question would otherwise condemn this one.
  out_.ForgetControlCodes();
  format_.write_question(question, first, out_);
  if (out_.control_code_put()) {
    out_.Rewind(held);
    left_out_(*LeftOutLine(question, format_));
    return false;
  }
  return true;
}

size_t QuestionExporter::MostWritten(const ExchangeQuestion& question) {
  // A 10-byte text with two 5-byte choices gives 256 + 40 + 2 * (16 + 20) = 368.
  size_t bytes = 256 + 4 * question.text.size();
  for (const std::string& choice : question.choices) {
    bytes += 16 + 4 * choice.size();
  }
  return bytes;
}

bool QuestionExporter::TakeCheckedFirst(const ExchangeQuestion& question,
                                        bool first) {
  if (std::optional<std::string> line = LeftOutLine(question, format_)) {
    left_out_(*line);
    return false;
  }
  format_.write_question(question, first, out_);
  return true;
}

}  // namespace talno
