// A heading printed through the real program onto LPT1, and the printer
// dialog when the printer refuses every write.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// Starts the program and opens the header maker from the main menu.
::testing::AssertionResult OpenHeaderMaker(PtySession& session) {
  session.Start();
  if (!session.WaitForRow(22, "Press any key")) {
    return ::testing::AssertionFailure() << session.Dump();
  }
  ::testing::AssertionResult menu =
      SendAndWaitForRow(session, " ", 3, "M A I N  M E N U");
  if (!menu) return menu;
  return SendAndWaitForText(session, "3", "How many lines do you need (0-9)?");
}

TEST(HeaderE2eTest, OneLineGoesToLpt1AndTheMainMenuComesBack) {
  PtySession session;
  ASSERT_TRUE(OpenHeaderMaker(session));
  ASSERT_TRUE(SendAndWaitForText(session, "1", "Press ENTER after each line."));
  ASSERT_TRUE(SendAndWaitForRow(session, "Midterm test, Grade 7  ", 10,
                                "Midterm test, Grade 7"));
  ASSERT_TRUE(SendAndWaitForRow(session, kEnter, 3, "M A I N  M E N U"));

  EXPECT_EQ(session.folder().Read("LPT1"),
            std::optional<std::string>("Midterm test, Grade 7  \r\n"));
  session.Send("5");
  EXPECT_EQ(session.WaitForExit(), 0) << session.Dump();
  // Printing appends: the file holds the one line still.
  EXPECT_EQ(session.folder().Read("LPT1"),
            std::optional<std::string>("Midterm test, Grade 7  \r\n"));
}

TEST(HeaderE2eTest, Lpt1IsAppendedToAcrossRuns) {
  PtySession session;
  session.folder().Write("LPT1", "earlier\r\n");
  ASSERT_TRUE(OpenHeaderMaker(session));
  ASSERT_TRUE(SendAndWaitForText(session, "1", "Press ENTER after each line."));
  ASSERT_TRUE(SendAndWaitForRow(session, "later", 10, "later"));
  ASSERT_TRUE(SendAndWaitForRow(session, kEnter, 3, "M A I N  M E N U"));
  EXPECT_EQ(session.folder().Read("LPT1"),
            std::optional<std::string>("earlier\r\nlater\r\n"));
}

TEST(HeaderE2eTest, PrinterOffLineShowsTheDialogAndSigtermEndsTheWaitCleanly) {
  SessionOptions options;
  options.printer = "/dev/full";  // refuses every write
  PtySession session(options);
  ASSERT_TRUE(OpenHeaderMaker(session));
  ASSERT_TRUE(SendAndWaitForText(session, "1", "Press ENTER after each line."));
  ASSERT_TRUE(SendAndWaitForRow(session, "heading", 10, "heading"));
  session.Send(kEnter);

  const std::string question =
      " Did you turn on your printer? I do not think that your printer is on "
      "line.";
  const std::string retry =
      " Please check your printer. Press any key to print... ";
  ASSERT_TRUE(session.WaitForRow(6, question)) << session.Dump();
  EXPECT_NE(session.FindRow(retry), 0) << session.Dump();

  // The program waits in the dialog for as long as it takes.
  session.Signal(SIGTERM);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM) << session.Dump();
  EXPECT_NE(session.FindRow(question), 0) << session.Dump();
  EXPECT_FALSE(session.folder().Exists("LPT1"));
}

}  // namespace
}  // namespace talno::e2e
