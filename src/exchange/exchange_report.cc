#include "exchange/exchange_report.h"

#include <optional>
#include <utility>

#include "bank/question_bank.h"
#include "bank/question_kind.h"

namespace talno {
namespace {

// "1 true/false question (code 4)", "2 multiple-choice questions (codes
// 7-8)".
std::string Counted(const CodeRange& codes, QuestionKind kind) {
  std::string out = std::to_string(codes.count) + " " +
                    std::string(KindName(kind)) +
                    (codes.count == 1 ? " question" : " questions");
  if (codes.count == 0) return out;
  out += codes.count == 1 ? " (code " : " (codes ";
  out += std::to_string(codes.first);
  if (codes.count > 1) {
    // Two appends, not "-" + ...: GCC 12 warns falsely (-Wrestrict) on a
    // literal put before a string, in the release build.
    out += '-';
    out += std::to_string(codes.first + codes.count - 1);
  }
  return out + ")";
}

std::string Refused(size_t count) {
  return std::to_string(count) + (count == 1 ? " question" : " questions") +
         " refused";
}

}  // namespace

std::optional<std::string> LeftOutLine(const ExchangeQuestion& question,
                                       const ExchangeFormat& format) {
  std::optional<std::string> why = WhyNotWritable(question);
  if (!why && format.why_cannot_hold != nullptr) {
    why = format.why_cannot_hold(question);
  }
  if (!why) return std::nullopt;
  const bool true_false = question.kind == QuestionKind::kTrueFalse;
  return std::string(true_false ? kTrueFalseQuestionFile
                                : kMultipleChoiceQuestionFile) +
         " line " + std::to_string(question.code) + " left out: " + *why;
}

namespace {

// Writes each question `format` can hold and tells each one it cannot.
class Exporter {
 public:
  Exporter(const ExchangeFormat& format, ExportOut& out,
           std::function<void(const std::string&)> left_out)
      : format_(format), out_(out), left_out_(std::move(left_out)) {
    if (format.write_header != nullptr) format.write_header(out);
  }
  // The texts' bytes are checked as they are written: the question is
  // written where it can be taken back, and taken back if one is a control
  // code. The other checks come first; a question that fails any is told
  // with the reason LeftOutLine gives, the same as if all came first.
  void Take(const ExchangeQuestion& question) {
    const size_t most = MostWritten(question);
    if (most > ExportOut::kMostHeld) return TakeCheckedFirst(question);
    if (WhyShapeNotWritable(question) || (format_.why_cannot_hold != nullptr &&
                                          format_.why_cannot_hold(question))) {
      return left_out_(*LeftOutLine(question, format_));
    }
    const size_t held = out_.Hold(most);
    out_.ForgetControlCodes();
    format_.write_question(question, first_, out_);
    if (out_.control_code_put()) {
      out_.Rewind(held);
      return left_out_(*LeftOutLine(question, format_));
    }
    first_ = false;
  }

 private:
  // At most what a format writes for `question`: each byte of a text
  // becomes at most four, and the rest of a question (marks, its code,
  // separators) takes far less than the allowance.
  static size_t MostWritten(const ExchangeQuestion& question) {
    size_t bytes = 256 + 4 * question.text.size();
    for (const std::string& choice : question.choices) {
      bytes += 16 + 4 * choice.size();
    }
    return bytes;
  }
  // A question too long to hold back (never one of the bank, whose texts
  // are at most 255 bytes): every check before it is written.
  void TakeCheckedFirst(const ExchangeQuestion& question) {
    if (std::optional<std::string> line = LeftOutLine(question, format_)) {
      return left_out_(*line);
    }
    format_.write_question(question, first_, out_);
    first_ = false;
  }

  const ExchangeFormat& format_;
  ExportOut& out_;
  std::function<void(const std::string&)> left_out_;
  bool first_ = true;
};

}  // namespace

bool ExportBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
                const ExchangeFormat& format, ExportOut& out,
                const std::function<void(const std::string&)>& left_out) {
  Exporter exporter(format, out, left_out);
  return ReadBank(host, io, kinds, [&](const ExchangeQuestion& question) {
    exporter.Take(question);
  });
}

ExportText WriteExport(const std::vector<ExchangeQuestion>& questions,
                       const ExchangeFormat& format) {
  ExportText exported;
  ExportOut out(&exported.text);
  Exporter exporter(format, out, [&](const std::string& line) {
    exported.left_out.push_back(line);
  });
  for (const ExchangeQuestion& question : questions) exporter.Take(question);
  out.Flush();
  return exported;
}

std::string RefusalLine(const std::string& file, const Refusal& refusal) {
  return file + ":" + std::to_string(refusal.line) + ": " + refusal.reason;
}

std::string AddedLine(const AddedCodes& added, size_t refused,
                      size_t replaced) {
  std::string line =
      "Added " + Counted(added.true_false, QuestionKind::kTrueFalse) + " and " +
      Counted(added.multiple_choice, QuestionKind::kMultipleChoice);
  if (replaced > 0) {
    line += "; " + std::to_string(replaced) +
            (replaced == 1 ? " character" : " characters") +
            " given their nearest code page 437 form";
  }
  if (refused > 0) line += "; " + Refused(refused);
  return line + ".\n";
}

std::string NothingAddedLine(size_t refused, size_t others) {
  return "Nothing added: " + Refused(refused) +
         "; --skip-invalid adds the other " + std::to_string(others) + ".\n";
}

}  // namespace talno
