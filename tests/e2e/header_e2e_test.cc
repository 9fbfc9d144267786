// A heading printed through the real program onto LPT1, and the printer
// dialog when the printer refuses every write.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

void OpenHeaderMaker(PtySession& session) {
  session.Start();
  ASSERT_TRUE(session.WaitForRow(22, "Press any key")) << session.Dump();
  session.Send(" ");
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  session.Send("3");
  ASSERT_TRUE(session.WaitForText("How many lines do you need (0-9)?"))
      << session.Dump();
}

TEST(HeaderE2eTest, OneLineGoesToLpt1AndTheMainMenuComesBack) {
  PtySession session;
  OpenHeaderMaker(session);
  session.Send("1");
  ASSERT_TRUE(session.WaitForText("Press ENTER after each line."))
      << session.Dump();
  session.Send("Midterm test, Grade 7  ");
  ASSERT_TRUE(session.WaitForRow(10, "Midterm test, Grade 7"))
      << session.Dump();
  session.Send(kEnter);
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();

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
  OpenHeaderMaker(session);
  session.Send("1");
  ASSERT_TRUE(session.WaitForText("Press ENTER after each line."));
  session.Send("later");
  ASSERT_TRUE(session.WaitForRow(10, "later")) << session.Dump();
  session.Send(kEnter);
  ASSERT_TRUE(session.WaitForRow(3, "M A I N  M E N U")) << session.Dump();
  EXPECT_EQ(session.folder().Read("LPT1"),
            std::optional<std::string>("earlier\r\nlater\r\n"));
}

TEST(HeaderE2eTest, PrinterOffLineShowsTheDialogAndSigtermEndsTheWaitCleanly) {
  SessionOptions options;
  options.printer = "/dev/full";  // refuses every write
  PtySession session(options);
  OpenHeaderMaker(session);
  session.Send("1");
  ASSERT_TRUE(session.WaitForText("Press ENTER after each line."));
  session.Send("heading");
  ASSERT_TRUE(session.WaitForRow(10, "heading")) << session.Dump();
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
