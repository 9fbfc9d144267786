// The two question listings, run as their menu runs them (cyan on light grey
// in force), with the printed bytes compared exactly.
#include "papers/question_listing.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "support/screen_test.h"

namespace talno::testing {
namespace {

const std::string kCrLf = "\r\n";
const std::string kBlankLine = "  \r\n";
const std::string kRule = "--------------------------------";

// What sets one listing apart from the other, and how a question of that kind
// is stored and printed.
struct ListingCase {
  const char* name;
  void (*list)(Machine& machine);
  const char* file;
  std::string printed_top;  // heading, rule and the line of two blanks
  // A small bank and what the listing makes of it.
  std::string bank;
  std::string printed_questions;
  std::vector<std::string> screen_rows;
  // For generated banks: what stands before the text in the bank line of
  // question `code`, and what the printed line holds after the text.
  std::string (*stored_answer)(int code);
  std::string (*printed_answer)(int code);
};

const ListingCase kCases[] = {
    {
        "TrueFalse",
        ListTrueFalseQuestions,
        "tfquest.dat",
        "   TALNO -- Questions listing \r\n" + kRule + kCrLf + kBlankLine,
        "T The earth is round.\r\n"
        "F Water boils at 50 degrees.\r\n"
        "T \r\n",
        "1, The earth is round.   Ans:T\r\n  \r\n"
        "2, Water boils at 50 degrees.   Ans:F\r\n  \r\n"
        "3,    Ans:T\r\n  \r\n",
        {"1,  The earth is round.", "2,  Water boils at 50 degrees.", "3,  "},
        [](int code) { return std::string((code % 2) != 0 ? "T" : "F"); },
        [](int code) {
          return std::string((code % 2) != 0 ? "   Ans:T" : "   Ans:F");
        },
    },
    {
        "MultipleChoice",
        ListMultipleChoiceQuestions,
        "mcquest.dat",
        "                    TALNO -- Questions listing \r\n"
        "                 " +
            kRule + kCrLf + kBlankLine,
        "3 b Which number is prime?\r\n"
        "5 e  Two blanks before this one.\r\n"
        "4 a \r\n",
        "1, Which number is prime?  Choices:3   Ans:b\r\n  \r\n"
        "2,  Two blanks before this one.  Choices:5   Ans:e\r\n  \r\n"
        "3,   Choices:4   Ans:a\r\n  \r\n",
        {"1,  Which number is prime?", "2,   Two blanks before this one.",
         "3,  "},
        [](int code) {
          const int count = 3 + code % 3;
          return std::to_string(count) + " " +
                 static_cast<char>('a' + code % count);
        },
        [](int code) {
          const int count = 3 + code % 3;
          return "  Choices:" + std::to_string(count) +
                 "   Ans:" + static_cast<char>('a' + code % count);
        },
    },
};

void PrintTo(const ListingCase& listing, std::ostream* out) {
  *out << listing.name;
}

class QuestionListingTest : public ScreenTest,
                            public ::testing::WithParamInterface<ListingCase> {
 protected:
  RunResult RunListing() { return RunAsFromMenu(GetParam().list); }

  // A bank of `count` generated questions, question `code` holding
  // text(code), which begins with its blank.
  void WriteBank(int count, std::string (*text)(int code)) {
    std::string bytes;
    for (int code = 1; code <= count; ++code) {
      bytes += GetParam().stored_answer(code) + text(code) + kCrLf;
    }
    folder_.Write(GetParam().file, bytes);
  }

  // What the listing prints for the generated question `code`.
  static std::string PrintedLine(int code, std::string_view text) {
    return std::to_string(code) + "," + std::string(text) +
           GetParam().printed_answer(code) + kCrLf + kBlankLine;
  }
};

TEST_P(QuestionListingTest, PrintsAndShowsEveryQuestionInCodeOrder) {
  folder_.Write(GetParam().file, GetParam().bank);

  EXPECT_EQ(RunListing().outcome, Outcome::kReturned);

  EXPECT_EQ(printer_.bytes,
            GetParam().printed_top + GetParam().printed_questions)
      << ToHex(printer_.bytes);
  const std::vector<std::string>& rows = GetParam().screen_rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(RowIs(static_cast<int>(i) + 1, rows[i]));
  }
  EXPECT_TRUE(RowIs(4, ""));
  EXPECT_TRUE(CursorAt(1, 4));
  // The screen was cleared and written in the colours the menu left.
  EXPECT_TRUE(ColoursAre(1, 1, 80, 3, 7));
  EXPECT_TRUE(ColoursAre(25, 1, 80, 3, 7));
}

TEST_P(QuestionListingTest, EmptyBankPrintsOnlyTheTopAndShowsNothing) {
  folder_.Write(GetParam().file, "");

  EXPECT_EQ(RunListing().outcome, Outcome::kReturned);

  EXPECT_EQ(printer_.bytes, GetParam().printed_top) << ToHex(printer_.bytes);
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(RowIs(row, ""));
  EXPECT_TRUE(CursorAt(1, 1));
}

TEST_P(QuestionListingTest, MissingBankShowsTheCautionAndPrintsNothing) {
  Type("x");

  EXPECT_EQ(RunListing().outcome, Outcome::kReturned);

  EXPECT_TRUE(RowIs(4, "                                    CAUTION   "));
  EXPECT_TRUE(RowIs(8,
                    "               No data had been entered into the TALNO "
                    "before! "));
  EXPECT_EQ(terminal_.keys_read(), 1);
  EXPECT_EQ(printer_.sends, 0);
  EXPECT_FALSE(folder_.Exists(GetParam().file));
}

TEST_P(QuestionListingTest, RefusedHeadingGivesUpAfterOneDialog) {
  folder_.Write(GetParam().file, GetParam().bank);
  printer_.offline = true;
  Type("x");

  // A retry would wait for a second key, since the printer stays off line.
  EXPECT_EQ(RunListing().outcome, Outcome::kReturned);

  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."));
  EXPECT_TRUE(RowIs(
      8, " Please check your printer and start again. Press any key ... "));
  EXPECT_EQ(terminal_.keys_read(), 1);
  EXPECT_EQ(printer_.sends, 1);
  EXPECT_EQ(printer_.bytes, "");
  // Nothing of the bank reached the screen either.
  EXPECT_TRUE(RowIs(9, ""));
}

TEST_P(QuestionListingTest, TextLongerThan255IsCutTo255) {
  WriteBank(2, [](int code) {
    if (code == 2) return std::string(" next");
    std::string text = " ";
    for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + i % 26);
    return text;
  });
  std::string cut = " ";
  for (int i = 0; i < 254; ++i) cut += static_cast<char>('a' + i % 26);

  EXPECT_EQ(RunListing().outcome, Outcome::kReturned);

  EXPECT_EQ(printer_.bytes, GetParam().printed_top + PrintedLine(1, cut) +
                                PrintedLine(2, " next"));
  // "1, " and the 255 characters fill three rows and 18 columns of a fourth.
  const std::string shown = "1, " + cut;
  EXPECT_TRUE(RowIs(1, shown.substr(0, 80)));
  EXPECT_TRUE(RowIs(4, shown.substr(240)));
  EXPECT_TRUE(RowIs(5, "2,  next"));
}

TEST_P(QuestionListingTest, BankLongerThan32767IsListedWholeWithTrueNumbers) {
  constexpr int kCount = 32770;
  auto text = [](int code) { return " Q" + std::to_string(code); };
  WriteBank(kCount, text);
  std::string expected = GetParam().printed_top;
  for (int code = 1; code <= kCount; ++code) {
    expected += PrintedLine(code, text(code));
  }

  EXPECT_EQ(RunListing().outcome, Outcome::kReturned);

  // The last lines, for a readable failure; then the whole of it.
  const std::string tail =
      PrintedLine(32767, " Q32767") + PrintedLine(32768, " Q32768") +
      PrintedLine(32769, " Q32769") + PrintedLine(32770, " Q32770");
  ASSERT_GE(printer_.bytes.size(), tail.size());
  EXPECT_EQ(printer_.bytes.substr(printer_.bytes.size() - tail.size()), tail);
  EXPECT_TRUE(printer_.bytes == expected);
  EXPECT_TRUE(RowIs(21, "32767,  Q32767"));
  EXPECT_TRUE(RowIs(24, "32770,  Q32770"));
  EXPECT_TRUE(CursorAt(1, 25));
}

INSTANTIATE_TEST_SUITE_P(
    BothKinds, QuestionListingTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ListingCase>& param_info) {
      return std::string(param_info.param.name);
    });

class QuestionListingCodesTest : public ScreenTest {};

// The listing is the catalogue of codes: the generators find under code N the
// question that the listing printed as N.
TEST_F(QuestionListingCodesTest, ListedNumbersAreTheCodesTheGeneratorsUse) {
  std::string bank;
  for (int code = 1; code <= 40000; ++code) {
    bank += "T Q" + std::to_string(code) + "\r\n";
  }
  folder_.Write("tfquest.dat", bank);

  ASSERT_EQ(Run(ListTrueFalseQuestions).outcome, Outcome::kReturned);

  TextFile file(machine(), kTrueFalseQuestionFile);
  for (int16_t code :
       {int16_t{1}, int16_t{2}, int16_t{12345}, int16_t{32767}}) {
    TrueFalseQuestion question;
    ASSERT_TRUE(ReadTrueFalseQuestion(file, code, question));
    const std::string printed = std::to_string(code) + "," + question.text +
                                "   Ans:" + question.answer + "\r\n  \r\n";
    EXPECT_NE(printer_.bytes.find("\r\n  \r\n" + printed), std::string::npos)
        << printed;
  }
  file.Close();
}

// A multiple-choice line that does not begin with a number is a checked read:
// the program ends with the run-time error, after the heading and rule.
TEST_F(QuestionListingCodesTest, MultipleChoiceLineWithoutCountEndsTheProgram) {
  folder_.Write("mcquest.dat", "3 a Fine.\r\nx b Broken.\r\n");

  const RunResult result = Run(ListMultipleChoiceQuestions);

  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_TRUE(RowIs(1, "1,  Fine."));
  EXPECT_TRUE(RowIs(2, ""));
}

}  // namespace
}  // namespace talno::testing
