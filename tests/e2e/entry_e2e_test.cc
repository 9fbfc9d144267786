// Both entry screens through the real program: from the title screen to
// each question-type menu, item 1, a question typed with real keys and
// saved, and out again, with the bank files compared byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

TEST(EntryE2eTest, BothScreensSaveATypedQuestionIntoTheBank) {
  PtySession session;
  // An old bank of each kind, to be started over.
  session.folder().Write("tfquest.dat", "F Old question.\r\n");
  session.folder().Write("mcquest.dat", "3 a Old question.\r\n");
  session.folder().Write("mcchoice.001", "x\r\ny\r\nz\r\n");
  auto at_main_menu = [&] {
    return session.FindRow("M A I N  M E N U") != 0 &&
           session.FindRow("TALNOMIRADOR") == 0;
  };
  session.Start();

  ASSERT_TRUE(session.WaitForText("Press any key")) << session.Dump();
  session.Send("x");
  ASSERT_TRUE(session.WaitUntil(at_main_menu)) << session.Dump();

  // True/false: main menu 2, then 1.
  session.Send("2");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - TRUE & FALSE"))
      << session.Dump();
  session.Send("1");
  ASSERT_TRUE(session.WaitForRow(1, "If you want to overwrite"))
      << session.Dump();
  session.Send("Y");
  ASSERT_TRUE(session.WaitForRow(5, "Enter new question")) << session.Dump();
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 9}));
  // A slip corrected with Backspace before Enter.
  session.Send("The earth is round!");
  session.Send(kBackspace);
  session.Send(".\r");
  ASSERT_TRUE(session.WaitForRow(12, "Which would be the answer? T or F?"))
      << session.Dump();
  EXPECT_EQ(session.Row(9).substr(0, 19), "The earth is round.");
  EXPECT_EQ(session.Foreground(18, 12), 14);
  session.Send("t");
  ASSERT_TRUE(session.WaitForRow(22, "Save this question? (Y/N)"))
      << session.Dump();
  session.Send("y");
  ASSERT_TRUE(session.WaitForRow(23, "Press any key to continue"))
      << session.Dump();
  session.Send("Q");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - TRUE & FALSE"))
      << session.Dump();
  session.Send("5");
  ASSERT_TRUE(session.WaitUntil(at_main_menu)) << session.Dump();

  // Multiple choice: main menu 1, then 1.
  session.Send("1");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - MULTIPLE CHOICE"))
      << session.Dump();
  session.Send("1");
  ASSERT_TRUE(session.WaitForRow(1, "If you want to overwrite"))
      << session.Dump();
  session.Send("y");
  ASSERT_TRUE(session.WaitForRow(3, "How many choices")) << session.Dump();
  session.Send("4");
  ASSERT_TRUE(session.WaitForRow(5, "Enter question")) << session.Dump();
  session.Send("Which planet is red?\r");
  ASSERT_TRUE(session.WaitForRow(12, "(a,b,c or d)")) << session.Dump();
  session.Send("C");
  ASSERT_TRUE(session.WaitForRow(1, "Enter the first choice:"))
      << session.Dump();
  session.Send("Venus\r");
  ASSERT_TRUE(session.WaitForRow(3, "Enter the second choice:"))
      << session.Dump();
  session.Send("Earth\r");
  ASSERT_TRUE(session.WaitForRow(5, "Enter the third choice:"))
      << session.Dump();
  session.Send("Mars\r");
  ASSERT_TRUE(session.WaitForRow(7, "Enter the fourth choice:"))
      << session.Dump();
  session.Send("Jupiter\r");
  ASSERT_TRUE(session.WaitForRow(22, "Save this question? (Y/N)"))
      << session.Dump();
  session.Send("Y");
  ASSERT_TRUE(session.WaitForRow(23, "Press any key to continue"))
      << session.Dump();
  session.Send("q");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - MULTIPLE CHOICE"))
      << session.Dump();
  session.Send("5");
  ASSERT_TRUE(session.WaitUntil(at_main_menu)) << session.Dump();

  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
  WorkFolder& folder = session.folder();
  EXPECT_EQ(folder.Read("tfquest.dat"), "T The earth is round.\r\n");
  EXPECT_EQ(folder.Read("tftem.dat"), "T The earth is round.\r\n");
  EXPECT_EQ(folder.Read("mcquest.dat"), "4 c Which planet is red?\r\n");
  EXPECT_EQ(folder.Read("mcchoice.001"), "");
  EXPECT_EQ(folder.Read("mcchoice.002"),
            "Venus\r\nEarth\r\nMars\r\nJupiter\r\n");
  EXPECT_EQ(folder.Read("mcchoice.003"), "");
}

}  // namespace
}  // namespace talno::e2e
