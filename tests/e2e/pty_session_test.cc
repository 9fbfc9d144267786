// The harness itself, proved on the shell so that a fault in it is not taken
// for a fault in the program.
#include "e2e/pty_session.h"

#include <gtest/gtest.h>

namespace talno::e2e {
namespace {

// Gives the tests a plain shell that takes typed commands, with PS1 fixed so that the prompt is
// the same wherever they run.
SessionOptions Shell() {
  SessionOptions options;
  options.binary = "/bin/sh";
  options.extra_env["PS1"] = "$ ";
  return options;
}

TEST(PtySessionTest, ReadsTextColoursCursorAndExitStatus) {
  PtySession session(Shell());
  session.Start();
  // ANSI 4 is blue (1), ANSI 3 brown (6), 93 bright yellow (14), 47 grey (7).
  session.Send(
      "printf '\\033[2J\\033[3;5H\\033[34;47mAB\\033[33;41mC\\033[93mD"
      "\\033[0m'; exit 3\r");
  ASSERT_TRUE(session.WaitForExit().has_value()) << session.Dump();
  // Asking again must give the same status: the first wait keeps it.
  EXPECT_EQ(session.WaitForExit(), 3);
  // The cursor sequence 3;5 is row then column, while Text takes the column first, then the row
  // and the cell count.
  EXPECT_EQ(session.Text(5, 3, 4), "ABCD");
  EXPECT_EQ(session.Foreground(5, 3), 1);
  EXPECT_EQ(session.Background(6, 3), 7);
  EXPECT_EQ(session.Foreground(7, 3), 6);
  EXPECT_EQ(session.Background(7, 3), 4);
  // 93 is terminal colour 11: kAnsiToDos[11 & 7] is 6, and the bright half adds 8, giving 14.
  EXPECT_EQ(session.Foreground(8, 3), 14);
  // Column 9 was only erased, before any colour was set, so it keeps the terminal's defaults.
  EXPECT_EQ(session.Foreground(9, 3), kDefaultColour);
  EXPECT_EQ(session.Background(9, 3), kDefaultColour);
}

TEST(PtySessionTest, RunsInItsFolderWithTheChosenEnvironment) {
  SessionOptions options = Shell();
  options.printer = "/dev/full";
  PtySession session(options);
  // Written before the start so that the shell's own ls can find it.
  session.folder().Write("seed.txt", "x");
  session.Start();
  session.Send("ls > seen.txt; echo \"[$TALNO_PRINTER|$LANG|$TERM]\"; exit\r");
  ASSERT_TRUE(session.WaitForExit().has_value()) << session.Dump();
  // The echoed command holds the unexpanded variable names, so only the output can match; FindRow
  // gives 0 when no row does.
  EXPECT_NE(session.FindRow("[/dev/full|C.UTF-8|xterm-256color]"), 0)
      << session.Dump();
  const auto listing = session.folder().Read("seen.txt");
  ASSERT_TRUE(listing.has_value());
  EXPECT_NE(listing->find("seed.txt"), std::string::npos);
}

TEST(PtySessionTest, TextAfterTheLastControlSequenceIsTheTail) {
  PtySession session(Shell());
  session.Start();
  session.Send("printf '\\033[1mbold\\033[0m\\r\\nplain line\\r\\n'; exit\r");
  ASSERT_TRUE(session.WaitForExit().has_value()) << session.Dump();
  const std::string tail = session.OutputAfterRestore();
  // rfind from position 0 tests the beginning only, so later output may follow.
  EXPECT_EQ(tail.rfind("\nplain line\n", 0), 0u) << tail;
}

TEST(PtySessionTest, ReportsDeathBySignal) {
  PtySession session(Shell());
  session.Start();
  session.Send("echo ready\r");
  ASSERT_TRUE(session.WaitForText("ready")) << session.Dump();
  session.Send("kill -KILL $$\r");
  // A death by signal is reported as 128 plus its number, here 137 for SIGKILL.
  EXPECT_EQ(session.WaitForExit(), 128 + 9);
}

TEST(PtySessionTest, PlainRunCapturesBothStreams) {
  WorkFolder folder;
  const PlainRun run = RunWithoutTerminal(folder.path(), "/bin/pwd");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.out.find(folder.path()), std::string::npos) << run.out;
}

}  // namespace
}  // namespace talno::e2e
