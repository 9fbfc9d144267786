// The bank editor in-process on real files: the marks of a test follow
// their questions when a removal or its undo moves the codes.
#include "editor/bank_editor.h"

#include <string>

#include "support/screen_test.h"

namespace talno::testing {
namespace {

const std::string kDown = Extended(80), kHome = Extended(71),
                  kEnd = Extended(79), kDel = Extended(83);

class BankEditorTest : public ScreenTest {
 protected:
  // The mark shown on the row of code `code` (rows from 3, no scrolling).
  std::string MarkOf(int code) const { return Text(12, 2 + code, 5); }
};

TEST_F(BankEditorTest, MarksMoveWithTheirQuestionsWhenOneBeforeIsRemoved) {
  folder_.Write("tfquest.dat",
                "T One.\r\nF Two.\r\nT Three.\r\nF Four.\r\nT Five.\r\n");
  // Marks on 4, then 2, then 5; code 3 removed.
  Type("4\r " + kHome + kDown + " " + kEnd + " " + kHome + kDown + kDown +
       kDel + "y");
  EXPECT_EQ(Run(EditBank).outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(3, 23, 22), "Question 3 is removed.");
  EXPECT_EQ(folder_.Read("tfquest.dat"),
            "T One.\r\nF Two.\r\nF Four.\r\nT Five.\r\n");
  EXPECT_EQ(MarkOf(1), "     ");
  EXPECT_EQ(MarkOf(2), "    2");
  EXPECT_EQ(MarkOf(3), "    1") << DumpGrid(screen());
  EXPECT_EQ(MarkOf(4), "    3");
}

TEST_F(BankEditorTest, UndoPutsMarksBackWhereTheyStood) {
  folder_.Write("tfquest.dat", "T One.\r\nF Two.\r\nT Three.\r\n");
  // Mark 3 then 1, remove 2, undo: the marks are on Three and One again.
  Type(kEnd + " " + kHome + " " + kDown + kDel + "y" + "u");
  EXPECT_EQ(Run(EditBank).outcome, Outcome::kWaitingForKey);
  EXPECT_EQ(Text(3, 23, 34), "Undone: the removal of question 2.");
  EXPECT_EQ(folder_.Read("tfquest.dat"), "T One.\r\nF Two.\r\nT Three.\r\n");
  EXPECT_EQ(MarkOf(1), "    2") << DumpGrid(screen());
  EXPECT_EQ(MarkOf(2), "     ");
  EXPECT_EQ(MarkOf(3), "    1");
}

}  // namespace
}  // namespace talno::testing
