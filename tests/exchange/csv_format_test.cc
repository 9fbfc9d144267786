// CSV written and read: the forms its reader refuses, and its commas,
// quotes and line breaks, and the forms spreadsheets save.
#include "exchange/csv_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/exchange_question.h"
#include "support/exchange_test.h"

namespace talno::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(
    Csv, ReaderRefusalTest,
    ::testing::Values(
        RefusalCase{"LineBreakInAFieldThenAGoodRow",
                    ParseCsv,
                    std::string(kCsvHeader) + "tf,1,T,\"two\r\nlines\",,,,,\r\n"
                                              "tf,2,F,\"one, line\",,,,,\r\n",
                    {"2: a line break inside a field; a question is one line"},
                    1},
        RefusalCase{"StrayQuote",
                    ParseCsv,
                    std::string(kCsvHeader) + "tf,1,T,say \"hi\",,,,,\r\n",
                    {"2: a double quote inside a field that does not begin "
                     "with one"}},
        RefusalCase{"TextAfterClosingQuote",
                    ParseCsv,
                    std::string(kCsvHeader) + "tf,1,T,\"hi\" there,,,,,\r\n",
                    {"2: text after the closing double quote of a field"}},
        RefusalCase{"QuoteNotClosed",
                    ParseCsv,
                    std::string(kCsvHeader) + "tf,1,T,\"hi,,,,,\r\n",
                    {"2: a quoted field is not closed"}},
        RefusalCase{"UnknownKind",
                    ParseCsv,
                    std::string(kCsvHeader) + "essay,1,,Write.,,,,,\r\n",
                    {"2: the kind is neither tf nor mc"}},
        RefusalCase{"TrueFalseWithChoices",
                    ParseCsv,
                    std::string(kCsvHeader) + "tf,1,T,Q,a,b,c,,\r\n",
                    {"2: a true/false question has no choices"}},
        RefusalCase{"TrueFalseAnswer",
                    ParseCsv,
                    std::string(kCsvHeader) + "tf,1,yes,Q,,,,,\r\n",
                    {"2: the answer of a true/false question is T or F"}},
        RefusalCase{"AnswerBeyondTheChoices",
                    ParseCsv,
                    std::string(kCsvHeader) + "mc,1,d,Q,a,b,c,,\r\n",
                    {"2: the answer d names none of the choices"}},
        RefusalCase{"TwoChoices",
                    ParseCsv,
                    std::string(kCsvHeader) + "mc,1,a,Q,a,b,,,\r\n",
                    {"2: 2 choices; a question has 3 to 5"}},
        RefusalCase{"SemicolonsBetweenFields",
                    ParseCsv,
                    "kind;answer;question\r\ntf;T;Q\r\n",
                    {"1: the fields are separated by semicolons; save the file "
                     "with commas between them"}},
        RefusalCase{"HeaderWithoutQuestion",
                    ParseCsv,
                    "answer,kind\r\nT,tf\r\n",
                    {"1: the header row has no \"question\" column"}}),
    ::testing::PrintToStringParamName());

TEST(CsvWriteTest, QuotesFieldsWithCommasQuotesAndEdgeBlanks) {
  // The empty choice stands between two filled ones on purpose: it has to be written as a quoted
  // empty field, while the unused columns d and e stay bare.
  const std::string csv = WriteCsv(
      {{QuestionKind::kTrueFalse, 'T', "He said \"hi\", then left", {}, 1},
       {QuestionKind::kMultipleChoice,
        'b',
        " edge ",
        {"a,b", "", "\"q\""},
        2}});
  // Both rows keep all nine columns, so the true/false row ends in five commas for its five unused
  // choices. A quote inside a field is doubled within the outer pair, which gives "q" three quotes
  // on each side.
  EXPECT_EQ(csv, std::string(kCsvHeader) +
                     "tf,1,T,\"He said \"\"hi\"\", then left\",,,,,\r\n"
                     "mc,2,b,\" edge \",\"a,b\",\"\",\"\"\"q\"\"\",,\r\n");
  const ParsedQuestions parsed = ParseCsv(csv);
  // The message indexes the refusals only when the assertion fails, which is when there is at
  // least one. The size check after it guards the indexing of the questions in the same way.
  ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals[0].reason;
  ASSERT_EQ(parsed.questions.size(), 2u);
  EXPECT_EQ(parsed.questions[0].text, "He said \"hi\", then left");
  // Blanks at the edges of a question's text belong to it and survive the round trip, unlike those
  // around a kind or an answer, which the next test expects to be dropped.
  EXPECT_EQ(parsed.questions[1].text, " edge ");
  EXPECT_EQ(parsed.questions[1].choices,
            (std::vector<std::string>{"a,b", "", "\"q\""}));
}

TEST(CsvReadTest, SpreadsheetForms) {
  // Columns in another order, names in capitals, an extra column, LF line
  // ends, a blank row, blanks around kind and answer, no choice e column.
  const ParsedQuestions parsed = ParseCsv(
      "\xEF\xBB\xBFQuestion,Kind,Notes,Answer,Choice A,Choice B,Choice C,"
      "Choice D\n"
      "Sky is blue,TF,easy, true ,,,,\n"
      ",,,,,,,\n"
      "Which?, mc ,,B,x,,z,\n");
  ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals[0].reason;
  ASSERT_EQ(parsed.questions.size(), 2u);
  EXPECT_EQ(parsed.questions[0].kind, QuestionKind::kTrueFalse);
  // The cell holds the word true with a blank on each side, as a spreadsheet may save it, and
  // still reads as T.
  EXPECT_EQ(parsed.questions[0].answer, 'T');
  EXPECT_EQ(parsed.questions[0].line, 2);
  EXPECT_EQ(parsed.questions[1].answer, 'b');
  // Choice B is empty but a later one is filled, so it is kept and z remains choice c. The empty
  // choice D has nothing after it and is dropped.
  EXPECT_EQ(parsed.questions[1].choices,
            (std::vector<std::string>{"x", "", "z"}));
  EXPECT_EQ(parsed.questions[1].line, 4);
}

}  // namespace
}  // namespace talno::testing
