// The interactive generator of both kinds, run as its menu runs it (light
// grey background in force), with printer bytes and answer.dat compared.
#include <cstdio>
#include <string>
#include <vector>

#include "papers/generators.h"
#include "support/bank_bytes.h"
#include "support/generator_test.h"

namespace talno::testing {
namespace {

const std::string kHeading =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n";
const char kPrinterMessage[] =
    "Please turn on your printer and make sure that it is ON LINE .";
const char kCodePrompt[] = "Enter the code of the question that you prefer:";
const char kNumberPrompt[] =
    "What is the number of this question in this test?";
const char kContinuePrompt[] =
    "Press any key to continue, or press \"Q\" to quit.";
const std::string kHyphens(66, '-');

// Eight true/false questions; question k's text is "Statement k.".
const char kTrueFalseBank[] =
    "T Statement 1.\r\n"
    "F Statement 2.\r\n"
    "F Statement 3.\r\n"
    "T Statement 4.\r\n"
    "T Statement 5.\r\n"
    "F Statement 6.\r\n"
    "T Statement 7.\r\n"
    "F Statement 8.\r\n";

const std::vector<StoredQuestion> kMultipleChoiceBank = {
    {5, 'e', "Q1?", {"1a", "1b", "1c", "1d", "1e"}},
    {4, 'a', "Q2?", {"2a", "2b", "2c", "2d"}},
    {3, 'b', "Q3?", {"3a", "3b", "3c"}},
    {4, 'd', "Q4?", {"4a", "4b", "4c", "4d"}},
};

class BuildTestTest : public GeneratorTest {
 protected:
  BuildTestTest() : GeneratorTest(kTrueFalseBank, kMultipleChoiceBank) {}
};

TEST_F(BuildTestTest, SevenThenThree) {
  ASSERT_NO_FATAL_FAILURE(ExpectPaper(
      {"", BuildTrueFalseTest, "7\r1\rc3\r2\rqx",
       "  \r\n1, Statement 7.\r\n  \r\n2, Statement 3.\r\n", "T\r\nF\r\n"}));

  const std::vector<std::string> rows = {
      kPrinterMessage,
      kCodePrompt,
      "7",
      kNumberPrompt,
      "1",
      kContinuePrompt,
      kCodePrompt,
      "3",
      kNumberPrompt,
      "2",
      kContinuePrompt,
      kHyphens,
      "If you want to print out the answer(s) of this test, please insert",
      "printer paper(if necessary) and press \"P\".",
      kHyphens};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(RowIs(static_cast<int>(i) + 1, rows[i]));
  }
  EXPECT_TRUE(ColoursAre(1, 1, 62, 14, 7));
  EXPECT_TRUE(ColoursAre(2, 1, 48, 3, 7));
  EXPECT_TRUE(ColoursAre(3, 1, 1, 3, 7));
  EXPECT_TRUE(ColoursAre(11, 1, 48, 3, 7));
  EXPECT_TRUE(ColoursAre(12, 1, 66, 8, 7));
  EXPECT_TRUE(ColoursAre(15, 1, 66, 8, 7));
  EXPECT_TRUE(CursorAt(1, 16));
}

// The code's line also answers the number prompt, which is still written;
// what follows the number on its line is discarded.
TEST_F(BuildTestTest, CodeAndNumberOnOneLine) {
  ASSERT_NO_FATAL_FAILURE(ExpectPaper(
      {"", BuildTrueFalseTest, "5 9 6\rc2 10\rqx",
       "  \r\n9, Statement 5.\r\n  \r\n10, Statement 2.\r\n", "T\r\nF\r\n"}));
  EXPECT_TRUE(RowIs(2, kCodePrompt));
  EXPECT_TRUE(RowIs(3, "5 9 6"));
  EXPECT_TRUE(RowIs(4, kNumberPrompt));
  EXPECT_TRUE(RowIs(5, kContinuePrompt));
  EXPECT_TRUE(RowIs(6, kCodePrompt));
  EXPECT_TRUE(RowIs(7, "2 10"));
}

// After a bad code or number the rest of its line is the next attempt; an
// empty line gives no message.
TEST_F(BuildTestTest, InvalidEntriesAreAskedForAgain) {
  ASSERT_NO_FATAL_FAILURE(
      ExpectPaper({"", BuildTrueFalseTest, "abc 4\rk\rzz 3\rkqx",
                   "  \r\n3, Statement 4.\r\n", "T\r\n"}));
  EXPECT_TRUE(RowIs(13, kNumberPrompt));
  EXPECT_TRUE(RowIs(14, kContinuePrompt));
}

// What the codes and numbers typed make of the paper and the key.
TEST_F(BuildTestTest, PrintsAndRecordsWhatTheCodesName) {
  const PaperCase cases[] = {
      {"the right choices behind mixed counts", BuildMultipleChoiceTest,
       "4 1\rc3 2\rc1 3\rqP",
       "  \r\n1, Q4?\r\na,4a\r\nb,4b\r\nc,4c\r\nd,4d\r\n"
       "  \r\n2, Q3?\r\na,3a\r\nb,3b\r\nc,3c\r\n"
       "  \r\n3, Q1?\r\na,1a\r\nb,1b\r\nc,1c\r\nd,1d\r\ne,1e\r\n" +
           kHeading + "   d\r\n   b\r\n   e\r\n",
       "d\r\nb\r\ne\r\n"},
      {"numbers are printed as typed, repeats and negatives too",
       BuildTrueFalseTest, "2\r-4\r 2\r-4\r 8\r0\r 1\r$1F\rqp",
       "  \r\n-4, Statement 2.\r\n  \r\n-4, Statement 2.\r\n"
       "  \r\n0, Statement 8.\r\n  \r\n31, Statement 1.\r\n" +
           kHeading + "   F\r\n   F\r\n   F\r\n   T\r\n",
       "F\r\nF\r\nF\r\nT\r\n"},
      {"quitting after one question and P", BuildMultipleChoiceTest, "2\r1\rQp",
       "  \r\n1, Q2?\r\na,2a\r\nb,2b\r\nc,2c\r\nd,2d\r\n" + kHeading +
           "   a\r\n",
       "a\r\n"},
      {"quitting without P prints nothing more", BuildTrueFalseTest, "1\r1\rqn",
       "  \r\n1, Statement 1.\r\n", "T\r\n"},
      {"an out-of-range number is an invalid entry", BuildTrueFalseTest,
       "3\r32768\rk-2\rqx", "  \r\n-2, Statement 3.\r\n", "F\r\n"},
      {"codes naming no question get an empty entry", BuildMultipleChoiceTest,
       "1 1\rc0 2\rc-7 3\rc5 4\rc9 5\rqp",
       "  \r\n1, Q1?\r\na,1a\r\nb,1b\r\nc,1c\r\nd,1d\r\ne,1e\r\n"
       "  \r\n2,\r\n  \r\n3,\r\n  \r\n4,\r\n  \r\n5,\r\n" +
           kHeading + "   e\r\n   ?\r\n   ?\r\n   ?\r\n   ?\r\n",
       "e\r\n?\r\n?\r\n?\r\n?\r\n"},
  };
  for (const PaperCase& paper : cases) ExpectPaper(paper);
}

TEST_F(BuildTestTest, NoQuestionFileLeavesTheKeyEmptyAndGoesBack) {
  for (auto screen : {BuildTrueFalseTest, BuildMultipleChoiceTest}) {
    folder_.Write("answer.dat", "T\r\nF\r\n");
    Type("k");
    const RunResult result = RunScreen(screen);
    ASSERT_EQ(result.outcome, Outcome::kReturned);
    EXPECT_EQ(AnswerKey(), "");
    EXPECT_EQ(printer_.bytes, "");
    EXPECT_TRUE(RowIs(4, "                                    CAUTION   "));
  }
}

TEST_F(BuildTestTest, MissingChoiceFileIsARuntimeError) {
  WriteMultipleChoiceBank();
  ASSERT_EQ(std::remove("mcchoice.003"), 0);
  Type("1\r");
  const RunResult result = RunScreen(BuildMultipleChoiceTest);
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(terminal_.keys_left(), 2u);
  EXPECT_EQ(AnswerKey(), "");
}

// A bank that disappears between questions is met at the next question:
// the answers recorded so far stay in the key.
TEST_F(BuildTestTest, QuestionFileGoneLaterKeepsTheAnswersSoFar) {
  WriteTrueFalseBank();
  terminal_.before_key = [](int keys_read) {
    if (keys_read == 4) {
      EXPECT_EQ(std::remove("tfquest.dat"), 0);
    }
  };
  Type("6\r1\rck");
  ASSERT_EQ(RunScreen(BuildTrueFalseTest).outcome, Outcome::kReturned);
  EXPECT_EQ(AnswerKey(), "F\r\n");
  EXPECT_EQ(terminal_.keys_left(), 0u);
}

// The answer is recorded right after the question line, before its choice
// lines: a printer failing at the question line leaves it out of the key, one
// failing at a choice line leaves it in.
TEST_F(BuildTestTest, AnswerIsRecordedBetweenQuestionLineAndChoices) {
  struct Case {
    void (*screen)(Machine&);
    int failing_send;  // 0 is the probe, 1 the question line
    std::string printed;
    std::string key;
  };
  const Case cases[] = {
      {BuildTrueFalseTest, 1, "  \r\n", ""},
      {BuildMultipleChoiceTest, 1, "  \r\n", ""},
      {BuildMultipleChoiceTest, 2, "  \r\n3, Q3?\r\n", "b\r\n"},
      {BuildMultipleChoiceTest, 4, "  \r\n3, Q3?\r\na,3a\r\nb,3b\r\n", "b\r\n"},
  };
  WriteTrueFalseBank();
  WriteMultipleChoiceBank();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing_send);
    printer_.bytes.clear();
    printer_.sends = 0;
    printer_.offline = false;
    printer_.before_send = [this, &c](int sends) {
      if (sends == c.failing_send) printer_.offline = true;
    };
    Type("3\r3\r");
    const RunResult result = RunScreen(c.screen);
    EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
    EXPECT_EQ(result.exit_code, 160);
    EXPECT_EQ(printer_.bytes, c.printed);
    EXPECT_EQ(AnswerKey(), c.key);
  }
}

TEST_F(BuildTestTest, PrinterRefusedAtAProbeIsWaitedFor) {
  WriteTrueFalseBank();
  std::string key_at_second_dialog;
  // The second question's probe is refused twice.
  printer_.before_send = [this](int sends) {
    if (sends == 2) printer_.refuse_next = 2;
  };
  terminal_.before_key = [&](int keys_read) {
    if (keys_read == 9) key_at_second_dialog = folder_.Read("answer.dat");
  };
  Type("1\r1\rc2\r2\rabqx");
  ASSERT_EQ(RunScreen(BuildTrueFalseTest).outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.refused, 2);
  EXPECT_EQ(printer_.bytes,
            "  \r\n1, Statement 1.\r\n  \r\n2, Statement 2.\r\n");
  // At the dialog the first answer is saved, the second not yet recorded.
  EXPECT_EQ(key_at_second_dialog, "T\r\n");
  EXPECT_EQ(AnswerKey(), "T\r\nF\r\n");
  // The dialog is not redrawn over; the next prompt is written below it.
  EXPECT_TRUE(
      RowIs(8, " Please check your printer. Press any key to print... "));
  EXPECT_TRUE(RowIs(9, kContinuePrompt));
}

}  // namespace
}  // namespace talno::testing
