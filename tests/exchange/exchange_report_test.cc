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

}  // namespace
}  // namespace talno::testing
