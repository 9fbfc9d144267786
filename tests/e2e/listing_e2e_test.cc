// Both question listings through the real program: from the title screen to
// each question-type menu, item 4, and out again, with the bytes that reach
// LPT1 compared exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

TEST(ListingE2eTest, BothListingsPrintTheBankAndComeBackToTheirMenus) {
  PtySession session;
  session.folder().Write("tfquest.dat",
                         "T The sun is a star.\r\nF Ice is hot.\r\n");
  session.folder().Write("mcquest.dat",
                         "3 b Which is even?\r\n5 e Pick the fifth.\r\n");
  const std::string true_false =
      "   TALNO -- Questions listing \r\n"
      "--------------------------------\r\n"
      "  \r\n"
      "1, The sun is a star.   Ans:T\r\n  \r\n"
      "2, Ice is hot.   Ans:F\r\n  \r\n";
  const std::string multiple_choice =
      "                    TALNO -- Questions listing \r\n"
      "                 --------------------------------\r\n"
      "  \r\n"
      "1, Which is even?  Choices:3   Ans:b\r\n  \r\n"
      "2, Pick the fifth.  Choices:5   Ans:e\r\n  \r\n";
  ASSERT_TRUE(StartAtMainMenu(session));

  ASSERT_TRUE(SendAndWaitForRow(session, "2", 2, kTrueFalseMenu));
  session.Send("4");
  EXPECT_TRUE(WaitForFile(session, "LPT1", true_false));
  // The listing returns to its menu without a key: 5 is the menu's.
  ASSERT_TRUE(session.WaitForRow(2, kTrueFalseMenu)) << session.Dump();
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));

  ASSERT_TRUE(SendAndWaitForRow(session, "1", 2, kMultipleChoiceMenu));
  session.Send("4");
  EXPECT_TRUE(WaitForFile(session, "LPT1", true_false + multiple_choice));
  ASSERT_TRUE(session.WaitForRow(2, kMultipleChoiceMenu)) << session.Dump();
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));

  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(FileHolds(session, "LPT1", true_false + multiple_choice));
}

}  // namespace
}  // namespace talno::e2e
