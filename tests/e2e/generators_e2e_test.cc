// Both test generators through the real program: from the title screen to a
// question-type menu, a test typed with real keys, and out again, with the
// bytes that reach LPT1 and answer.dat compared exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/pty_session.h"
#include "support/bank_bytes.h"

namespace talno::e2e {
namespace {

using talno::testing::BankBytes;
using talno::testing::MultipleChoiceBankBytes;

const std::string kHeading =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n";

bool FileHolds(PtySession& session, const std::string& name,
               const std::string& bytes) {
  const std::optional<std::string> held = session.folder().Read(name);
  return held && *held == bytes;
}

// Starts the program and goes to the main menu.
void StartAtMainMenu(PtySession& session) {
  session.Start();
  ASSERT_TRUE(session.WaitForText("Press any key")) << session.Dump();
  session.Send("x");
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.FindRow("M A I N  M E N U") != 0 &&
           session.FindRow("TALNOMIRADOR") == 0;
  })) << session.Dump();
}

TEST(GeneratorsE2eTest, FastTrueFalseTestOfThreeCodesOnOneLine) {
  PtySession session;
  session.folder().Write("tfquest.dat",
                         "T The sun is a star.\r\n"
                         "F Ice is hot.\r\n"
                         "T Water is wet.\r\n");
  session.folder().Write("answer.dat", "a\r\nb\r\n");
  ASSERT_NO_FATAL_FAILURE(StartAtMainMenu(session));

  session.Send("2");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - TRUE & FALSE"))
      << session.Dump();
  session.Send("3");
  ASSERT_TRUE(session.WaitForRow(3, "How many questions will be in this test?"))
      << session.Dump();
  session.Send("3\r");
  ASSERT_TRUE(session.WaitForRow(6, "Enter the codes of the questions."))
      << session.Dump();
  EXPECT_EQ(session.Row(1).substr(27, 18), "FAST PRINTING MODE");
  EXPECT_EQ(session.Foreground(28, 1), 4);
  session.Send("3 2 3\r");
  ASSERT_TRUE(session.WaitForRow(10, "printer paper(if necessary) and press"))
      << session.Dump();
  EXPECT_EQ(session.Row(7).substr(0, 5), "3 2 3");
  EXPECT_EQ(session.Foreground(1, 7), 3);
  session.Send("P");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - TRUE & FALSE"))
      << session.Dump();

  EXPECT_TRUE(FileHolds(session, "LPT1",
                        " \r\n1, Water is wet.\r\n"
                        " \r\n2, Ice is hot.\r\n"
                        " \r\n3, Water is wet.\r\n" +
                            kHeading + "1,  T\r\n2,  F\r\n3,  T\r\n"))
      << session.folder().Read("LPT1").value_or("(no LPT1)");
  EXPECT_TRUE(FileHolds(session, "answer.dat", "T\r\nF\r\nT\r\n"));

  session.Send("5");
  ASSERT_TRUE(session.WaitForText("M A I N  M E N U")) << session.Dump();
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST(GeneratorsE2eTest, InteractiveMultipleChoiceTestOfTwoQuestions) {
  PtySession session;
  const MultipleChoiceBankBytes bank = BankBytes({
      {4, 'c', "Which is a prime?", {"4", "6", "7", "9"}},
      {3, 'a', "Which is even?", {"2", "3", "5"}},
  });
  for (int file = 0; file < 4; ++file) {
    session.folder().Write(MultipleChoiceBankBytes::kFileNames[file],
                           bank.Bytes(file));
  }
  ASSERT_NO_FATAL_FAILURE(StartAtMainMenu(session));

  session.Send("1");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - MULTIPLE CHOICE"))
      << session.Dump();
  session.Send("2");
  ASSERT_TRUE(
      session.WaitForRow(2, "Enter the code of the question that you prefer:"))
      << session.Dump();
  session.Send("2\r");
  ASSERT_TRUE(session.WaitForRow(
      4, "What is the number of this question in this test?"))
      << session.Dump();
  session.Send("1\r");
  ASSERT_TRUE(session.WaitForRow(
      6, "Press any key to continue, or press \"Q\" to quit."))
      << session.Dump();
  session.Send(" ");
  ASSERT_TRUE(
      session.WaitForRow(7, "Enter the code of the question that you prefer:"))
      << session.Dump();
  // Code and number on one line.
  session.Send("1 2\r");
  ASSERT_TRUE(session.WaitForRow(
      10, "Press any key to continue, or press \"Q\" to quit."))
      << session.Dump();
  session.Send("q");
  ASSERT_TRUE(session.WaitForRow(13, "printer paper(if necessary) and press"))
      << session.Dump();
  EXPECT_EQ(session.Foreground(1, 13), 8);
  session.Send("n");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - MULTIPLE CHOICE"))
      << session.Dump();

  EXPECT_TRUE(FileHolds(session, "LPT1",
                        "  \r\n1, Which is even?\r\na,2\r\nb,3\r\nc,5\r\n"
                        "  \r\n2, Which is a prime?\r\na,4\r\nb,6\r\nc,7\r\n"
                        "d,9\r\n"))
      << session.folder().Read("LPT1").value_or("(no LPT1)");
  EXPECT_TRUE(FileHolds(session, "answer.dat", "a\r\nc\r\n"));

  session.Send("5");
  ASSERT_TRUE(session.WaitForText("M A I N  M E N U")) << session.Dump();
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace talno::e2e
