/*
 * Tests the screen-test fixture itself: small lambdas act as screens, and the checks cover what
 * Run reports, what the grid helpers see and how scripted keys arrive.
 */
#include <vector>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

class HarnessTest : public ScreenTest {};

TEST_F(HarnessTest, WritesLandInTheGridInTheCurrentColours) {
  const RunResult result = Run([](Machine& m) {
    m.console.TextBackground(7);
    m.console.TextColor(15);
    m.console.ClrScr();
    // These code page 437 bytes are the box characters that RowIs is given as UTF-8 below.
    m.console.WriteLn("\xC9\xCD\xBB");
    m.console.ReadKey();
  });
  // No key was typed, so ReadKey ends the run instead of blocking.
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, "╔═╗"));
  EXPECT_TRUE(ColoursAre(1, 1, 80, 15, 7));
  EXPECT_TRUE(CursorAt(1, 2));
}

TEST_F(HarnessTest, TellsHowTheScreenEnded) {
  EXPECT_EQ(Run([](Machine&) {}).outcome, Outcome::kReturned);
  const RunResult end = Run([](Machine&) { throw ProgramEnd{3}; });
  EXPECT_EQ(end.outcome, Outcome::kProgramEnd);
  EXPECT_EQ(end.exit_code, 3);
  const RunResult error =
      Run([](Machine&) { throw RuntimeError(kDiskWriteError); });
  EXPECT_EQ(error.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(error.exit_code, kDiskWriteError);
}

// The helpers must be able to fail, or the tests built on them would prove nothing.
TEST_F(HarnessTest, RowIsAndCursorAtReportAMismatch) {
  Run([](Machine& m) { m.console.Write("abc"); });
  EXPECT_FALSE(RowIs(1, "abd"));
  EXPECT_FALSE(RowIs(1, "ab"));  // the rest of the row must be blank
  EXPECT_FALSE(CursorAt(1, 1));
  EXPECT_FALSE(ColoursAre(1, 1, 3, 15, 7));
  EXPECT_TRUE(RowIs(1, "abc"));
}

TEST_F(HarnessTest, ScriptedKeysComeInOrderAndTheHookSeesEachOne) {
  // An extended key arrives as two reads, 0 and then 72, so the script holds three keys.
  Type("a" + Extended(72));
  std::vector<int> seen;
  terminal_.before_key = [&](int keys_read) { seen.push_back(keys_read); };
  uint8_t keys[3] = {};
  const RunResult result = Run([&](Machine& m) {
    for (uint8_t& key : keys) key = m.console.ReadKey();
    m.console.ReadKey();
  });
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(keys[0], 'a');
  EXPECT_EQ(keys[1], 0);
  EXPECT_EQ(keys[2], 72);
  // The fourth ReadKey finds no key but still calls the hook first, hence the final 3.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace talno::testing
