#include "exchange/exchange_report.h"

#include <optional>

#include "bank/question_bank.h"
#include "bank/question_kind.h"

namespace talno {
namespace {

// "1 true/false question (code 4)", "2 multiple-choice questions (codes
// 7-8)"; runs of codes are written as ranges.
std::string Counted(const std::vector<int>& codes, QuestionKind kind) {
  std::string out = std::to_string(codes.size()) + " " +
                    std::string(KindName(kind)) +
                    (codes.size() == 1 ? " question" : " questions");
  if (codes.empty()) return out;
  out += codes.size() == 1 ? " (code " : " (codes ";
  for (size_t i = 0; i < codes.size();) {
    size_t j = i;
    while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) ++j;
    if (i > 0) out += ", ";
    out += std::to_string(codes[i]);
    if (j > i) out += "-" + std::to_string(codes[j]);
    i = j + 1;
  }
  return out + ")";
}

std::string Refused(size_t count) {
  return std::to_string(count) + (count == 1 ? " question" : " questions") +
         " refused";
}

}  // namespace

ExportText WriteExport(const std::vector<ExchangeQuestion>& questions,
                       const ExchangeFormat& format) {
  ExportText out;
  std::vector<ExchangeQuestion> written;
  for (const ExchangeQuestion& question : questions) {
    std::optional<std::string> why = WhyNotWritable(question);
    if (!why && format.why_cannot_hold != nullptr) {
      why = format.why_cannot_hold(question);
    }
    if (why) {
      const bool true_false = question.kind == QuestionKind::kTrueFalse;
      out.left_out.push_back(
          std::string(true_false ? kTrueFalseQuestionFile
                                 : kMultipleChoiceQuestionFile) +
          " line " + std::to_string(question.code) + " left out: " + *why);
      continue;
    }
    written.push_back(question);
  }
  out.text = format.write(written);
  return out;
}

std::string RefusalLine(const std::string& file, const Refusal& refusal) {
  return file + ":" + std::to_string(refusal.line) + ": " + refusal.reason;
}

std::string AddedLine(const AddedCodes& added, size_t refused) {
  std::string line =
      "Added " + Counted(added.true_false, QuestionKind::kTrueFalse) + " and " +
      Counted(added.multiple_choice, QuestionKind::kMultipleChoice);
  if (refused > 0) line += "; " + Refused(refused);
  return line + ".\n";
}

std::string NothingAddedLine(size_t refused, size_t others) {
  return "Nothing added: " + Refused(refused) +
         "; --skip-invalid adds the other " + std::to_string(others) + ".\n";
}

}  // namespace talno
