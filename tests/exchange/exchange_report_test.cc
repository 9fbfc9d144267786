// What an export writes and leaves out, and the lines an import tells:
// the codes as a range, the singular for one.
#include "exchange/exchange_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talno::testing {
namespace {

TEST(ExchangeReportTest, AddedCodesAreCountedAndWrittenAsARange) {
  const struct {
    AddedCodes added;
    size_t refused;
    const char* line;
  } cases[] = {
      {{},
       0,
       "Added 0 true/false questions and 0 multiple-choice questions.\n"},
      {{{4, 1}, {7, 2}},
       1,
       "Added 1 true/false question (code 4) and 2 multiple-choice questions "
       "(codes 7-8); 1 question refused.\n"},
      {{{}, {12, 3}},
       2,
       "Added 0 true/false questions and 3 multiple-choice questions "
       "(codes 12-14); 2 questions refused.\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddedLine(c.added, c.refused), c.line);
  }
  EXPECT_EQ(NothingAddedLine(1, 0),
            "Nothing added: 1 question refused; --skip-invalid adds the other "
            "0.\n");
  EXPECT_EQ(RefusalLine("bank.csv", {7, "why"}), "bank.csv:7: why");
}

TEST(ExchangeReportTest, AnExportLeavesOutWhatItsFormatCannotHoldLineByLine) {
  const std::vector<ExchangeQuestion> bank = {
      {QuestionKind::kTrueFalse, 'T', "Sky is blue", {}, 1},
      {QuestionKind::kMultipleChoice, 'a', "Which?", {"1", "2", "3"}, 1},
      {QuestionKind::kMultipleChoice, 'z', "Broken", {"1", "2", "3"}, 2},
  };
  const ExchangeFormat* aiken = FormatNamed("aiken");
  ASSERT_NE(aiken, nullptr);
  const ExportText exported = WriteExport(bank, *aiken);
  EXPECT_EQ(exported.text, "Which?\nA. 1\nB. 2\nC. 3\nANSWER: A\n\n");
  ASSERT_EQ(exported.left_out.size(), 2u);
  EXPECT_EQ(exported.left_out[0].rfind("tfquest.dat line 1 left out: ", 0), 0u)
      << exported.left_out[0];
  EXPECT_EQ(exported.left_out[1].rfind("mcquest.dat line 2 left out: ", 0), 0u)
      << exported.left_out[1];

  const ExchangeFormat* csv = FormatNamed("csv");
  ASSERT_NE(csv, nullptr);
  const ExportText both = WriteExport(bank, *csv);
  EXPECT_EQ(both.left_out.size(), 1u);  // only the broken answer
}

// A text's control code is found as the question is written: the question
// is taken back whole, the one after it written as if it had never been
// there, wherever the buffer stands (thousands of long questions fill it
// many times), and the line told is the one every check first would give.
TEST(ExchangeReportTest, AQuestionWithAControlCodeIsTakenBackWhole) {
  std::vector<ExchangeQuestion> bank;
  std::vector<ExchangeQuestion> good;
  std::vector<std::string> told;
  for (int code = 1; code <= 3000; ++code) {
    const bool true_false = code % 2 == 0;
    ExchangeQuestion question{
        true_false ? QuestionKind::kTrueFalse : QuestionKind::kMultipleChoice,
        true_false ? 'T' : 'b',
        std::string(code % 200, '\xe1') + "Question " + std::to_string(code),
        {},
        code};
    if (!true_false) {
      for (int k = 0; k < 3 + code % 3; ++k) {
        question.choices.push_back(std::string(code % 255, '{') + "choice");
      }
    }
    // One in seven holds a control code: in its text, at its end or in its
    // last choice; one in fourteen also has an answer that names nothing.
    if (code % 7 == 1) {
      std::string& text =
          true_false || code % 3 == 0 ? question.text : question.choices.back();
      text.insert(text.size() - (code % 5), 1, static_cast<char>(code % 32));
      if (code % 14 == 1) question.answer = 'x';
      told.push_back(
          std::string(true_false ? "tfquest.dat" : "mcquest.dat") + " line " +
          std::to_string(code) + " left out: it holds the control code " +
          std::to_string(code % 32) + ", which no exchange file can carry");
    } else {
      good.push_back(question);
    }
    bank.push_back(question);
  }
  for (const char* name : {"gift", "csv"}) {
    SCOPED_TRACE(name);
    const ExchangeFormat* format = FormatNamed(name);
    ASSERT_NE(format, nullptr);
    const ExportText exported = WriteExport(bank, *format);
    EXPECT_EQ(exported.left_out, told);
    const ExportText expected = WriteExport(good, *format);
    EXPECT_TRUE(expected.left_out.empty());
    EXPECT_GT(expected.text.size(), size_t{10} * 64 * 1024);
    EXPECT_TRUE(exported.text == expected.text);
  }
}

}  // namespace
}  // namespace talno::testing
