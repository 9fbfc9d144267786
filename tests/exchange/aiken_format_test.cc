// Aiken written and read: questions of 3, 4 and 5 choices (read back the
// same in Aiken and in CSV), the forms its reader refuses, and what Aiken
// cannot hold.
#include "exchange/aiken_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/csv_format.h"
#include "exchange/exchange_question.h"
#include "support/exchange_test.h"

namespace talno::testing {
namespace {

// The question holds its texts in code page 437, while both expected texts are UTF-8. The CSV row
// comes without the header, which the test puts before it.
struct ChoiceCountCase {
  const char* name;
  ExchangeQuestion question;
  std::string aiken;
  std::string csv_row;
};

// PrintToStringParamName builds the test's name from this, so a name must be unique and hold only
// letters, digits and underscores.
std::ostream& operator<<(std::ostream& out, const ChoiceCountCase& c) {
  return out << c.name;
}

class ChoiceCountTest : public ::testing::TestWithParam<ChoiceCountCase> {};

// The readers get the expected text and not what the writers returned, so an error made alike in
// writing and reading can't cancel itself out.
TEST_P(ChoiceCountTest, WrittenAndReadBackInAikenAndCsv) {
  const ChoiceCountCase& c = GetParam();
  EXPECT_EQ(WriteAiken({c.question}), c.aiken);
  EXPECT_EQ(WriteCsv({c.question}), kCsvHeader + c.csv_row);
  for (const ParsedQuestions& parsed :
       {ParseAiken(c.aiken), ParseCsv(kCsvHeader + c.csv_row)}) {
    // The message is evaluated only when the assertion fails, so refusals[0] is not touched while
    // the list is empty.
    ASSERT_TRUE(parsed.refusals.empty()) << parsed.refusals[0].reason;
    ASSERT_EQ(parsed.questions.size(), 1u);
    // The code is not compared because Aiken has no place for it: the 3 of the first case stands
    // in its CSV row but not in its Aiken text.
    EXPECT_EQ(parsed.questions[0].answer, c.question.answer);
    EXPECT_EQ(parsed.questions[0].text, c.question.text);
    EXPECT_EQ(parsed.questions[0].choices, c.question.choices);
  }
}

// A CSV row has room for five choices, and those a question lacks are bare empty fields: three
// choices end in two of them. An empty choice that does exist is written as "" instead, which is
// how the second case reads back with four choices and not three. In Aiken the same choice is the
// line "D. " with nothing after the blank. The last case fills all five places and needs each
// accented byte converted, such as \x82 to é and back.
INSTANTIATE_TEST_SUITE_P(
    Counts, ChoiceCountTest,
    ::testing::Values(
        ChoiceCountCase{"Three",
                        {QuestionKind::kMultipleChoice,
                         'c',
                         "Which is odd?",
                         {"2", "4", "5"},
                         3},
                        "Which is odd?\nA. 2\nB. 4\nC. 5\nANSWER: C\n\n",
                        "mc,3,c,Which is odd?,2,4,5,,\r\n"},
        ChoiceCountCase{"FourWithAnEmptyLastChoice",
                        {QuestionKind::kMultipleChoice,
                         'a',
                         "Pick one",
                         {"this", "that", "other", ""},
                         1},
                        "Pick one\nA. this\nB. that\nC. other\nD. \n"
                        "ANSWER: A\n\n",
                        "mc,1,a,Pick one,this,that,other,\"\",\r\n"},
        ChoiceCountCase{
            "FiveWithAccents",
            {QuestionKind::kMultipleChoice,
             'e',
             "O\x97 est l'\x82t\x82?",
             {"Ici", "L\x85", "Nulle part", "Partout", "\x85 c\x93t\x82"},
             12},
            "Où est l'été?\nA. Ici\nB. Là\nC. Nulle part\nD. Partout\n"
            "E. à côté\nANSWER: E\n\n",
            "mc,12,e,Où est l'été?,Ici,Là,Nulle part,Partout,à côté\r\n"}),
    ::testing::PrintToStringParamName());

// The whole list is compared, so a second refusal for the same question fails the test as much as
// a missing one. The count of accepted questions shows whether reading went on after a refusal.
TEST_P(ReaderRefusalTest, EachRefusalHasItsLineAndReason) {
  const RefusalCase& c = GetParam();
  const ParsedQuestions parsed = c.parse(c.file);
  std::vector<std::string> refusals;
  for (const Refusal& refusal : parsed.refusals) {
    refusals.push_back(std::to_string(refusal.line) + ": " + refusal.reason);
  }
  EXPECT_EQ(refusals, c.refusals);
  EXPECT_EQ(parsed.questions.size(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Aiken, ReaderRefusalTest,
    ::testing::Values(
        RefusalCase{"TwoChoices",
                    ParseAiken,
                    "Yes or no?\nA. Yes\nB. No\nANSWER: A\n",
                    {"1: 2 choices; a question has 3 to 5"}},
        RefusalCase{"SixChoices",
                    ParseAiken,
                    "Q\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nANSWER: A\n",
                    {"1: 6 choices; a question has 3 to 5"}},
        RefusalCase{"AnswerNamesNoChoice",
                    ParseAiken,
                    "Q\nA. 1\nB. 2\nC. 3\nANSWER: D\n",
                    {"5: the ANSWER line names none of the choices"}},
        RefusalCase{"LettersOutOfOrderThenAGoodQuestion",
                    ParseAiken,
                    "Q\nA. 1\nC. 2\nB. 3\nANSWER: A\n\n"
                    "R\nA) 1\nB) 2\nC) 3\nANSWER:b\n",
                    {"3: choice C where B comes next"},
                    1},
        RefusalCase{"MissingAnswerLine",
                    ParseAiken,
                    "Q\nA. 1\nB. 2\nC. 3\n\nR\nA. 1\nB. 2\nC. 3\nANSWER: C\n",
                    {"1: no ANSWER line after the choices"},
                    1},
        RefusalCase{"QuestionOnTwoLines",
                    ParseAiken,
                    "The first line\nthe second\nA. 1\nB. 2\nC. 3\nANSWER: A\n",
                    {"1: the question takes more than one line; it must be "
                     "one"}},
        RefusalCase{
            "ChoiceTooLong",
            ParseAiken,
            "Q\nA. 1\nB. " + std::string(127, 'b') + "\nC. 3\nANSWER: A\n",
            {"3: choice b is 127 characters long; at most 126 can be "
             "typed"}},
        RefusalCase{"OutsideCodePage437",
                    ParseAiken,
                    "Q\nA. 1\nB. \xE2\x82\xAC 2\nC. 3\nANSWER: A\n",
                    {"3: choice b: the character \xE2\x82\xAC (U+20AC) is "
                     "outside code page 437"}},
        // As teachers type it: small letters, the answer line too, and the
        // answer written as its choice is.
        RefusalCase{"SmallLettersAndBracketedAnswers",
                    ParseAiken,
                    "q\na. 1\nb. 2\nc. 3\nanswer: b\n\n"
                    "R\nA) 1\nB) 2\nC) 3\nANSWER: C)\n\n"
                    "S\nA. 1\nB. 2\nC. 3\nAnswer: a.\n",
                    {},
                    3},
        // One question that goes wrong is one refusal, however it goes on.
        RefusalCase{"AQuestionRefusedOnce",
                    ParseAiken,
                    "Q\na. 1\nb. 2\nanswer: b\n",
                    {"1: 2 choices; a question has 3 to 5"}}),
    ::testing::PrintToStringParamName());

// A result that tests as true is a reason against writing the question; one that tests as false
// means that Aiken can hold it.
TEST(AikenWriteTest, WhatAikenCannotHold) {
  // A true/false question has no choices for an ANSWER line to name.
  EXPECT_TRUE(WhyAikenCannotHold({QuestionKind::kTrueFalse, 'T', "Q", {}}));
  EXPECT_TRUE(WhyAikenCannotHold(
      {QuestionKind::kMultipleChoice, 'a', "  ", {"1", "2", "3"}}));
  // Written out, this text would look like the answer line of a question.
  EXPECT_TRUE(WhyAikenCannotHold(
      {QuestionKind::kMultipleChoice, 'a', "ANSWER: A", {"1", "2", "3"}}));
  // The leading blank matters: choice lines start with their letter, so " A. spaced" is not taken
  // for choice A.
  EXPECT_FALSE(WhyAikenCannotHold(
      {QuestionKind::kMultipleChoice, 'a', " A. spaced", {"1", "2", "3"}}));
}

}  // namespace
}  // namespace talno::testing
