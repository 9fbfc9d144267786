// Both test generators through the real program: from the title screen to a
// question-type menu, a test typed with real keys, and out again, with the
// bytes that reach LPT1 and answer.dat compared exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"
#include "support/bank_bytes.h"

namespace talno::e2e {
namespace {

using talno::testing::BankBytes;

// Separates the printed questions from the answer key on LPT1. The blank-looking lines hold two
// spaces each, and the exact comparison counts them.
const std::string kHeading =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n";

TEST(GeneratorsE2eTest, FastTrueFalseTestOfThreeCodesOnOneLine) {
  PtySession session;
  session.folder().Write("tfquest.dat",
                         "T The sun is a star.\r\n"
                         "F Ice is hot.\r\n"
                         "T Water is wet.\r\n");
  // Two stale answers, so the comparison at the end also proves that a new test replaces
  // answer.dat instead of adding to it.
  session.folder().Write("answer.dat", "a\r\nb\r\n");
  ASSERT_TRUE(StartAtMainMenu(session));

  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForRow(session, "3", 3,
                                "How many questions will be in this test?"));
  ASSERT_TRUE(SendAndWaitForRow(session, "3\r", 6,
                                "Enter the codes of the questions."));
  // Row gives a string indexed from 0, while Foreground takes a column and a row counted from 1:
  // index 27 here and column 28 below are the same cell.
  EXPECT_EQ(session.Row(1).substr(27, 18), "FAST PRINTING MODE");
  EXPECT_EQ(session.Foreground(28, 1), 4);
  // A code is the question's place in the bank, counted from 1, and may repeat: 3 2 3 gives Water,
  // Ice, Water, numbered 1 to 3 in the order typed.
  ASSERT_TRUE(SendAndWaitForRow(session, "3 2 3\r", 10,
                                "printer paper(if necessary) and press"));
  EXPECT_EQ(session.Row(7).substr(0, 5), "3 2 3");
  EXPECT_EQ(session.Foreground(1, 7), 3);
  ASSERT_TRUE(SendAndWaitForRow(session, "P", 2, kTrueFalseMenu));

  EXPECT_TRUE(FileHolds(session, "LPT1",
                        " \r\n1, Water is wet.\r\n"
                        " \r\n2, Ice is hot.\r\n"
                        " \r\n3, Water is wet.\r\n" +
                            kHeading + "1,  T\r\n2,  F\r\n3,  T\r\n"));
  EXPECT_TRUE(FileHolds(session, "answer.dat", "T\r\nF\r\nT\r\n"));

  // Wait for the main menu before the second 5: the first leaves the question-type menu, the
  // second ends the program.
  ASSERT_TRUE(SendAndWaitForText(session, "5", "M A I N  M E N U"));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(GeneratorsE2eTest, InteractiveMultipleChoiceTestOfTwoQuestions) {
  PtySession session;
  // Each entry gives the number of choices, the right letter, the question and its choices. The
  // prime question is code 1, the even one code 2.
  BankBytes({
                {4, 'c', "Which is a prime?", {"4", "6", "7", "9"}},
                {3, 'a', "Which is even?", {"2", "3", "5"}},
            })
      .WriteTo(session.folder());
  ASSERT_TRUE(StartAtMainMenu(session));

  const char code_prompt[] = "Enter the code of the question that you prefer:";
  const char continue_prompt[] =
      "Press any key to continue, or press \"Q\" to quit.";
  ASSERT_TRUE(SendAndWaitForRow(session, "1", 2, kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, code_prompt));
  // With only the code on the line, the program asks for the number separately.
  ASSERT_TRUE(SendAndWaitForRow(
      session, "2\r", 4, "What is the number of this question in this test?"));
  ASSERT_TRUE(SendAndWaitForRow(session, "1\r", 6, continue_prompt));
  ASSERT_TRUE(SendAndWaitForRow(session, " ", 7, code_prompt));
  // Code and number on one line.
  ASSERT_TRUE(SendAndWaitForRow(session, "1 2\r", 10, continue_prompt));
  ASSERT_TRUE(SendAndWaitForRow(session, "q", 13,
                                "printer paper(if necessary) and press"));
  EXPECT_EQ(session.Foreground(1, 13), 8);
  // Unlike P in the fast test, n leaves the answer key off LPT1, so no heading is expected there;
  // answer.dat is written all the same.
  ASSERT_TRUE(SendAndWaitForRow(session, "n", 2, kMultipleChoiceMenu));

  EXPECT_TRUE(FileHolds(session, "LPT1",
                        "  \r\n1, Which is even?\r\na,2\r\nb,3\r\nc,5\r\n"
                        "  \r\n2, Which is a prime?\r\na,4\r\nb,6\r\nc,7\r\n"
                        "d,9\r\n"));
  // In test order, not bank order: code 2 was made question 1, so its a comes before the c of code
  // 1.
  EXPECT_TRUE(FileHolds(session, "answer.dat", "a\r\nc\r\n"));

  ASSERT_TRUE(SendAndWaitForText(session, "5", "M A I N  M E N U"));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace talno::e2e
