// Bank lines written by another program may hold control characters (a form
// feed, an escape, a tab, a delete): every printout gives each as a blank, so
// that no printer control code goes out, while the screen shows its glyph.
#include <string>
#include <vector>

#include "papers/generators.h"
#include "papers/question_listing.h"
#include "support/bank_bytes.h"
#include "support/generator_test.h"

namespace talno::testing {
namespace {

// A form feed, an escape and a delete in the text; a tab, an escape and a
// delete in the choices.
const std::string kHostile =
    "Page\x0C"
    "break \x1B[1mbold\x7F";
const std::string kOnPaper = "Page break  [1mbold ";

class PrintedControlCodesTest : public GeneratorTest {
 protected:
  PrintedControlCodesTest()
      : GeneratorTest("T " + kHostile + "\r\n",
                      {{3, 'b', kHostile, {"one\ttab", "\x1B", "three\x7F"}}}) {
  }

  // No byte below 32 but the line ends, and no 127.
  static void ExpectNoControlCodes(const std::string& printed) {
    std::string without_line_ends;
    for (size_t i = 0; i < printed.size(); ++i) {
      if (printed.compare(i, 2, "\r\n") == 0) {
        ++i;
        continue;
      }
      without_line_ends += printed[i];
    }
    for (char c : without_line_ends) {
      EXPECT_GE(static_cast<unsigned char>(c), 32) << ToHex(printed);
      EXPECT_NE(static_cast<unsigned char>(c), 127) << ToHex(printed);
    }
  }
};

TEST_F(PrintedControlCodesTest, FastPrintingPrintsThemAsBlanks) {
  WriteTrueFalseBank();
  Type("1\r1\rx");
  ASSERT_EQ(RunScreen(FastPrintTrueFalseTest).outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.bytes, " \r\n1, " + kOnPaper + "\r\n");

  printer_.bytes.clear();
  WriteMultipleChoiceBank();
  Type("1\r1\rx");
  ASSERT_EQ(RunScreen(FastPrintMultipleChoiceTest).outcome, Outcome::kReturned);
  EXPECT_NE(printer_.bytes.find("1, " + kOnPaper + "\r\n"), std::string::npos)
      << printer_.bytes;
  EXPECT_NE(printer_.bytes.find("a,one tab\r\nb, \r\nc,three \r\n"),
            std::string::npos)
      << printer_.bytes;
  ExpectNoControlCodes(printer_.bytes);
}

TEST_F(PrintedControlCodesTest, ListingsPrintThemAsBlanksAndShowTheirGlyphs) {
  WriteTrueFalseBank();
  ASSERT_EQ(RunScreen(ListTrueFalseQuestions).outcome, Outcome::kReturned);
  EXPECT_NE(printer_.bytes.find("1, " + kOnPaper + "   Ans:T\r\n"),
            std::string::npos)
      << printer_.bytes;
  ExpectNoControlCodes(printer_.bytes);
  // The screen shows the form feed and the escape as code page 437 glyphs.
  EXPECT_NE(Row(1).find("Page♀break ←[1mbold⌂"), std::string::npos) << Row(1);

  printer_.bytes.clear();
  WriteMultipleChoiceBank();
  ASSERT_EQ(RunScreen(ListMultipleChoiceQuestions).outcome, Outcome::kReturned);
  EXPECT_NE(printer_.bytes.find("1, " + kOnPaper + "  Choices:3   Ans:b"),
            std::string::npos)
      << printer_.bytes;
  ExpectNoControlCodes(printer_.bytes);
}

}  // namespace
}  // namespace talno::testing
