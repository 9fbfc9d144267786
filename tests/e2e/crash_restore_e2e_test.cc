// A stack overflow on a real terminal: the crash handler, on a stack of its
// own, gives the terminal its modes back and the program dies of SIGSEGV.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <optional>

#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

TEST(CrashRestoreE2eTest, AStackOverflowPutsTheTerminalModesBack) {
  SessionOptions options;
  options.binary = TALNO_STACK_OVERFLOW_CHILD;
  PtySession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForText("raw")) << session.Dump();
  const std::optional<int> status = session.WaitForExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(session.KilledBySignal());
  EXPECT_EQ(*status, 128 + SIGSEGV);
  const termios modes = session.Modes();
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(session.Output().find("\x1b[?25h"), std::string::npos);
}

}  // namespace
}  // namespace talno::e2e
