/*
 * Runs a small console program and checks the text, colours and cursor it leaves.
 */
#include "support/screen_test.h"

namespace talno::testing {
namespace {

class HarnessTest : public ScreenTest {};

TEST_F(HarnessTest, WritesLandInTheGridInTheCurrentColours) {
  const RunResult result = Run([](Machine& m) {
    m.console.TextBackground(7);
    m.console.TextColor(15);
    m.console.ClrScr();
    m.console.WriteLn("\xC9\xCD\xBB");
    // The test supplies no key, so the run ends here, after the CP437 bytes are drawn.
    m.console.ReadKey();
  });
  EXPECT_EQ(result.outcome, Outcome::kWaitingForKey);
  EXPECT_TRUE(RowIs(1, "╔═╗"));
  EXPECT_TRUE(ColoursAre(1, 1, 80, 15, 7));
  EXPECT_TRUE(CursorAt(1, 2));
}

}  // namespace
}  // namespace talno::testing
