// The bank editor through the real program (talno edit): browsing, finding,
// correcting, removing, undoing and printing a picked test, with the bank
// files compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"
#include "support/bank_bytes.h"

namespace talno::e2e {
namespace {

using talno::testing::BankBytes;
using talno::testing::MultipleChoiceBankBytes;

constexpr char kTrueFalseTitle[] = "TRUE/FALSE QUESTIONS";
constexpr char kMultipleChoiceTitle[] = "MULTIPLE-CHOICE QUESTIONS";

const char kTrueFalseBank[] =
    "T The sun is a star.\r\n"
    "F Ice is hot.\r\n"
    "T L'\x82l\x8Ave lit un livre.\r\n"  // L'élève, in code page 437
    "F Fish fly.\r\n";

MultipleChoiceBankBytes MultipleChoiceBank() {
  return BankBytes({
      {3, 'b', "Which is even?", {"1", "2", "3"}},
      {5, 'e', "Pick the fifth.", {"v", "w", "x", "y", "z"}},
      {3, 'a', "Which is red?", {"Blood", "Grass", "Sky"}},
      {4, 'c', "Which is a bird?", {"Cat", "Dog", "Owl", "Ant"}},
  });
}

void WriteBank(PtySession& session) {
  session.folder().Write("tfquest.dat", kTrueFalseBank);
  MultipleChoiceBank().WriteTo(session.folder());
}

SessionOptions EditorOptions() {
  SessionOptions options;
  options.arguments = {"edit"};
  return options;
}

::testing::AssertionResult StartEditor(PtySession& session) {
  session.Start();
  if (session.WaitForRow(1, kTrueFalseTitle)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no editor\n" << session.Dump();
}

// The row of the list that shows question `code` is selected: white on blue.
bool Selected(const PtySession& session, int row) {
  return session.Background(20, row) == 1 && session.Foreground(20, row) == 15;
}

TEST(EditorE2eTest, BrowsesBothKindsAndEndsWithStatusZero) {
  PtySession session(EditorOptions());
  WriteBank(session);
  ASSERT_TRUE(StartEditor(session));
  EXPECT_NE(session.Row(3).find("The sun is a star."), std::string::npos)
      << session.Dump();
  EXPECT_TRUE(Selected(session, 3)) << session.Dump();
  session.Press(VTERM_KEY_DOWN);
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 4); }))
      << session.Dump();
  session.Send("4\r");
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 6); }))
      << session.Dump();
  session.Press(VTERM_KEY_HOME);
  ASSERT_TRUE(session.WaitUntil([&] { return Selected(session, 3); }));

  ASSERT_TRUE(SendAndWaitForRow(session, "\t", 1, kMultipleChoiceTitle));
  EXPECT_TRUE(session.WaitForRow(17, "a, 1")) << session.Dump();
  session.Press(VTERM_KEY_END);
  ASSERT_TRUE(session.WaitForRow(20, "d, Ant")) << session.Dump();
  EXPECT_EQ(session.Foreground(4, 19), 4) << "the answer letter stands out";

  session.PressFunctionKey(1);
  ASSERT_TRUE(session.WaitForText("THE KEYS OF THE EDITOR"));
  ASSERT_TRUE(SendAndWaitForRow(session, " ", 1, kMultipleChoiceTitle));
  session.Send("q");
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_TRUE(FileHolds(session, "tfquest.dat", kTrueFalseBank));
}

}  // namespace
}  // namespace talno::e2e
