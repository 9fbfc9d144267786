// Both question listings through the real program: from the title screen to
// each question-type menu, item 4, and out again, with the bytes that reach
// LPT1 compared exactly.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

bool PrinterHolds(PtySession& session, const std::string& bytes) {
  const std::optional<std::string> printed = session.folder().Read("LPT1");
  return printed && *printed == bytes;
}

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
  auto at_main_menu = [&] {
    return session.FindRow("M A I N  M E N U") != 0 &&
           session.FindRow("TALNOMIRADOR") == 0;
  };
  session.Start();

  ASSERT_TRUE(session.WaitForText("Press any key")) << session.Dump();
  session.Send("x");
  ASSERT_TRUE(session.WaitUntil(at_main_menu)) << session.Dump();

  session.Send("2");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - TRUE & FALSE"))
      << session.Dump();
  session.Send("4");
  EXPECT_TRUE(session.WaitUntil([&] {
    return PrinterHolds(session, true_false);
  })) << session.folder().Read("LPT1").value_or("(no LPT1)");
  // The listing returns to its menu without a key: 5 is the menu's.
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - TRUE & FALSE"))
      << session.Dump();
  session.Send("5");
  ASSERT_TRUE(session.WaitUntil(at_main_menu)) << session.Dump();

  session.Send("1");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - MULTIPLE CHOICE"))
      << session.Dump();
  session.Send("4");
  EXPECT_TRUE(session.WaitUntil([&] {
    return PrinterHolds(session, true_false + multiple_choice);
  })) << session.folder().Read("LPT1").value_or("(no LPT1)");
  ASSERT_TRUE(session.WaitForRow(2, "TALNOMIRADOR - MULTIPLE CHOICE"))
      << session.Dump();
  session.Send("5");
  ASSERT_TRUE(session.WaitUntil(at_main_menu)) << session.Dump();

  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(PrinterHolds(session, true_false + multiple_choice));
}

}  // namespace
}  // namespace talno::e2e
