/*
 * Carries questions through a format's writer into an ExportOut, and words the lines that report
 * on exports and imports. A bank on disk is exported header first, then question by question or in
 * chunks as the plan says; questions in memory take the question-by-question path into a string.
 * Both hand the lines of left-out questions to a teller. The functions that build lines keep no
 * state and write nothing themselves.
 */
#include "exchange/exchange_report.h"

#include <optional>
#include <utility>

#include "bank/question_bank.h"
#include "bank/question_kind.h"
#include "exchange/question_exporter.h"

namespace talno {
namespace {

// "1 true/false question (code 4)", "2 multiple-choice questions (codes
// 7-8)".
std::string Counted(const CodeRange& codes, QuestionKind kind) {
  std::string out = std::to_string(codes.count) + " " +
                    std::string(KindName(kind)) +
                    (codes.count == 1 ? " question" : " questions");
  // An empty range has no code to name, and its end would come out as one less than its first
  // code.
  if (codes.count == 0) return out;
  out += codes.count == 1 ? " (code " : " (codes ";
  out += std::to_string(codes.first);
  if (codes.count > 1) {
    // Two appends, not "-" + ...: GCC 12 warns falsely (-Wrestrict) on a
    // literal put before a string, in the release build.
    out += '-';
    // The last code is inclusive: first 7 and count 2 give 7 + 2 - 1 = 8, so "(codes 7-8)".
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
  // The format's own check is asked only once the general one passes, so a question that fails
  // both is told with the general reason.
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

// Writes each question read as it comes.
bool ExportEachQuestion(FileHost& host, IoStatus& io, ExchangeKinds kinds,
                        const ExchangeFormat& format, ExportOut& out,
                        const LeftOutTeller& left_out) {
  QuestionExporter exporter(format, out, left_out);
  bool first = true;
  return ReadBank(host, io, kinds, [&](const ExchangeQuestion& question) {
    // The flag stays true until a Take returns true: if the first two return false, the third
    // question is still passed as the first.
    if (exporter.Take(question, first)) first = false;
  });
}

}  // namespace

bool ExportBank(FileHost& host, IoStatus& io, ExchangeKinds kinds,
                const ExchangeFormat& format, ExportOut& out,
                const LeftOutTeller& left_out, const ExportPlan& plan) {
  // The header goes to `out` before the bank is read, so it is already there when the result is
  // false for want of a bank.
  if (format.write_header != nullptr) format.write_header(out);
  if (plan.chunk_questions == 0) {
    return ExportEachQuestion(host, io, kinds, format, out, left_out);
  }
  return ExportInChunks(host, io, kinds, format, out, left_out, plan);
}

ExportText WriteExport(const std::vector<ExchangeQuestion>& questions,
                       const ExchangeFormat& format) {
  ExportText exported;
  ExportOut out(&exported.text);
  const LeftOutTeller tell = [&](const std::string& line) {
    exported.left_out.push_back(line);
  };
  if (format.write_header != nullptr) format.write_header(out);
  QuestionExporter exporter(format, out, tell);
  bool first = true;
  for (const ExchangeQuestion& question : questions) {
    if (exporter.Take(question, first)) first = false;
  }
  // A text shorter than the buffer is still wholly in `out` here; without the flush,
  // `exported.text` would lack it.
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
  // Both optional parts bring their own "; ", so leaving out either or both keeps the sentence
  // whole up to the final full stop.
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
