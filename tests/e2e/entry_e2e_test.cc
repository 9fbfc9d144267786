// Both entry screens through the real program: from the title screen to
// each question-type menu, item 1, a question typed with real keys and
// saved, and out again, with the bank files compared byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

TEST(EntryE2eTest, BothScreensSaveATypedQuestionIntoTheBank) {
  PtySession session;
  // An old bank of each kind, to be started over.
  session.folder().Write("tfquest.dat", "F Old question.\r\n");
  session.folder().Write("mcquest.dat", "3 a Old question.\r\n");
  session.folder().Write("mcchoice.001", "x\r\ny\r\nz\r\n");
  ASSERT_TRUE(StartAtMainMenu(session));

  // True/false: main menu 2, then 1.
  ASSERT_TRUE(StartTrueFalseEntry(session));
  EXPECT_EQ(session.Cursor(), (CursorPosition{1, 9}));
  // A slip corrected with Backspace before Enter.
  session.Send("The earth is round!");
  session.Send(kBackspace);
  ASSERT_TRUE(SendAndWaitForRow(session, ".\r", 12,
                                "Which would be the answer? T or F?"));
  EXPECT_EQ(session.Row(9).substr(0, 19), "The earth is round.");
  EXPECT_EQ(session.Foreground(18, 12), 14);
  ASSERT_TRUE(SaveTrueFalseEntry(session, "t"));

  // Multiple choice: main menu 1, then 1.
  ASSERT_TRUE(EnterMultipleChoiceQuestion(
      session,
      {"Which planet is red?", "C", {"Venus", "Earth", "Mars", "Jupiter"}}));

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
