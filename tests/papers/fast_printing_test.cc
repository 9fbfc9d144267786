// The fast-printing generator of both kinds, run as its menu runs it (light
// grey background in force), with printer bytes and answer.dat compared.
#include <cstdio>
#include <string>
#include <vector>

#include "papers/generators.h"
#include "support/bank_bytes.h"
#include "support/generator_test.h"

namespace talno::testing {
namespace {

const std::string kHeading =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n";
const char kTitle[] =
    "                           FAST PRINTING MODE                    ";
const char kTitleRule[] =
    "                           ==================                    ";
const char kCountPrompt[] = "How many questions will be in this test?";
const char kPrinterMessage[] =
    "Please turn on your printer and make sure that it is ON LINE .";
const char kCodesMessage[] = "Enter the codes of the questions.";
const char kOffer1[] =
    "If you want to print out the answer(s) of this test, please insert";
const char kOffer2[] = "printer paper(if necessary) and press \"P\".";

// Five true/false questions; question k's text is "Statement k.".
const char kTrueFalseBank[] =
    "T Statement 1.\r\n"
    "F Statement 2.\r\n"
    "F Statement 3.\r\n"
    "T Statement 4.\r\n"
    "T Statement 5.\r\n";

// Mixed counts, so that each question's choices lie behind groups of other
// counts in the other files and behind a group of its own count.
const std::vector<StoredQuestion> kMultipleChoiceBank = {
    {3, 'a', "Q1?", {"1a", "1b", "1c"}},
    {4, 'b', "Q2?", {"2a", "2b", "2c", "2d"}},
    {5, 'e', "Q3?", {"3a", "3b", "3c", "3d", "3e"}},
    {3, 'c', "Q4?", {"4a", "4b", "4c"}},
    {4, 'd', "Q5?", {"5a", "5b", "5c", "5d"}},
};

class FastPrintTest : public GeneratorTest {
 protected:
  FastPrintTest() : GeneratorTest(kTrueFalseBank, kMultipleChoiceBank) {}
};

TEST_F(FastPrintTest, TrueFalseCodesFiveTwoFive) {
  ASSERT_NO_FATAL_FAILURE(
      ExpectPaper({"", FastPrintTrueFalseTest, "3\r5 2 5\rx",
                   " \r\n1, Statement 5.\r\n"
                   " \r\n2, Statement 2.\r\n"
                   " \r\n3, Statement 5.\r\n",
                   "T\r\nF\r\nT\r\n"}));
  EXPECT_EQ(machine().console.line_buffer(), 128u);

  EXPECT_TRUE(RowIs(1, kTitle));
  EXPECT_TRUE(RowIs(2, kTitleRule));
  EXPECT_TRUE(ColoursAre(1, 1, 65, 4, 7));
  EXPECT_TRUE(ColoursAre(2, 1, 65, 4, 7));
  EXPECT_TRUE(RowIs(3, kCountPrompt));
  EXPECT_TRUE(RowIs(4, "3"));
  EXPECT_TRUE(ColoursAre(3, 1, 40, 14, 7));
  EXPECT_TRUE(ColoursAre(4, 1, 1, 14, 7));
  EXPECT_TRUE(RowIs(5, kPrinterMessage));
  EXPECT_TRUE(ColoursAre(5, 1, 62, 14, 7));
  EXPECT_TRUE(RowIs(6, kCodesMessage));
  EXPECT_TRUE(ColoursAre(6, 1, 33, 15, 7));
  EXPECT_TRUE(RowIs(7, "5 2 5"));
  EXPECT_TRUE(ColoursAre(7, 1, 5, 3, 7));
  // The true/false offer: a line of one blank, still in cyan.
  EXPECT_TRUE(RowIs(8, " "));
  EXPECT_TRUE(RowIs(9, kOffer1));
  EXPECT_TRUE(RowIs(10, kOffer2));
  EXPECT_TRUE(ColoursAre(9, 1, 66, 3, 7));
  EXPECT_TRUE(CursorAt(1, 11));
}

TEST_F(FastPrintTest, MultipleChoicePrintsEachQuestionWithItsOwnChoices) {
  ASSERT_NO_FATAL_FAILURE(
      ExpectPaper({"", FastPrintMultipleChoiceTest, "3\r5 3 1\rp",
                   " \r\n1, Q5?\r\na,5a\r\nb,5b\r\nc,5c\r\nd,5d\r\n"
                   " \r\n2, Q3?\r\na,3a\r\nb,3b\r\nc,3c\r\nd,3d\r\ne,3e\r\n"
                   " \r\n3, Q1?\r\na,1a\r\nb,1b\r\nc,1c\r\n" +
                       kHeading + "1,  d\r\n2,  e\r\n3,  a\r\n",
                   "d\r\ne\r\na\r\n"}));
  // The multiple-choice offer: dark grey, no blank line before it.
  EXPECT_TRUE(RowIs(7, "5 3 1"));
  EXPECT_TRUE(RowIs(8, kOffer1));
  EXPECT_TRUE(RowIs(9, kOffer2));
  EXPECT_TRUE(ColoursAre(8, 1, 66, 8, 7));
  EXPECT_EQ(machine().console.line_buffer(), 128u);
}

TEST_F(FastPrintTest, CodesMayStandOnSeveralLinesWithoutAPrompt) {
  // The code beyond the count ("5") is never used.
  ASSERT_NO_FATAL_FAILURE(
      ExpectPaper({"", FastPrintTrueFalseTest, "4\r2\r\r   \r1   3\r4 5\rx",
                   " \r\n1, Statement 2.\r\n \r\n2, Statement 1.\r\n"
                   " \r\n3, Statement 3.\r\n \r\n4, Statement 4.\r\n",
                   "F\r\nT\r\nF\r\nT\r\n"}));
  // Each typed line is echoed; nothing else comes between them.
  EXPECT_TRUE(RowIs(7, "2"));
  EXPECT_TRUE(RowIs(8, ""));
  EXPECT_TRUE(RowIs(9, "   "));
  EXPECT_TRUE(RowIs(10, "1   3"));
  EXPECT_TRUE(RowIs(11, "4 5"));
  EXPECT_TRUE(RowIs(12, " "));
  EXPECT_TRUE(RowIs(13, kOffer1));
}

// 150 codes on one typed line of 299 characters: the line is longer than the
// default buffer allows, so the enlarged buffer is what takes it.
TEST_F(FastPrintTest, OneLineHoldsUpTo798Characters) {
  WriteTrueFalseBank();
  std::string codes;
  for (int i = 0; i < 150; ++i)
    codes += (i == 0 ? "" : " ") + std::to_string(i % 5 + 1);
  ASSERT_EQ(codes.size(), 299u);
  Type("150\r" + codes + "\rx");
  ASSERT_EQ(RunScreen(FastPrintTrueFalseTest).outcome, Outcome::kReturned);
  std::string expected_key;
  for (int i = 0; i < 150; ++i)
    expected_key += "TFFTT"[i % 5] + std::string("\r\n");
  EXPECT_EQ(AnswerKey(), expected_key);
  EXPECT_NE(printer_.bytes.find(" \r\n150, Statement 5.\r\n"),
            std::string::npos);
}

// The enlarged buffer takes exactly 798 characters a line: a key typed
// beyond them is ignored, so the last code comes from the next line.
TEST_F(FastPrintTest, ACodeLineEndsAt798Characters) {
  WriteTrueFalseBank();
  std::string codes;
  for (int i = 0; i < 399; ++i) codes += "2 ";
  ASSERT_EQ(codes.size(), 798u);
  Type("400\r" + codes + "3\r4\rx");
  ASSERT_EQ(RunScreen(FastPrintTrueFalseTest).outcome, Outcome::kReturned);
  std::string expected_key;
  for (int i = 0; i < 399; ++i) expected_key += "F\r\n";
  EXPECT_EQ(AnswerKey(), expected_key + "T\r\n");
  const std::string last = " \r\n400, Statement 4.\r\n";
  ASSERT_GE(printer_.bytes.size(), last.size());
  EXPECT_EQ(printer_.bytes.substr(printer_.bytes.size() - last.size()), last);
}

TEST_F(FastPrintTest, InvalidCountIsAskedForAgain) {
  // 40000 does not fit the 16-bit count and is refused like "x2"; the "1"
  // after "x2" is the next attempt, taken without a new line.
  ASSERT_NO_FATAL_FAILURE(
      ExpectPaper({"", FastPrintTrueFalseTest, "40000\rkx2 1\rk3\rx",
                   " \r\n1, Statement 3.\r\n", "F\r\n"}));
  // The prompt is written again below each integer message.
  EXPECT_TRUE(RowIs(13, kCountPrompt));
  EXPECT_TRUE(RowIs(14, kPrinterMessage));
}

// What the count and the codes typed make of the paper and the key.
TEST_F(FastPrintTest, PrintsAndRecordsWhatTheCodesName) {
  const PaperCase cases[] = {
      {"text after the count is discarded", FastPrintTrueFalseTest,
       "2 4 4\r1 3\rx", " \r\n1, Statement 1.\r\n \r\n2, Statement 3.\r\n",
       "T\r\nF\r\n"},
      {"a count of 0 still prints one question", FastPrintTrueFalseTest,
       "0\r4 2\rx", " \r\n1, Statement 4.\r\n", "T\r\n"},
      {"a count below 0 still prints one question", FastPrintTrueFalseTest,
       "-5\r4 2\rx", " \r\n1, Statement 4.\r\n", "T\r\n"},
      {"the same code twice is printed and recorded twice",
       FastPrintMultipleChoiceTest, "2\r4 4\rP",
       " \r\n1, Q4?\r\na,4a\r\nb,4b\r\nc,4c\r\n"
       " \r\n2, Q4?\r\na,4a\r\nb,4b\r\nc,4c\r\n" +
           kHeading + "1,  c\r\n2,  c\r\n",
       "c\r\nc\r\n"},
      // Codes that name no question keep the paper and the key in step: the
      // running number, the probe and an empty question line, and "?" in
      // the key; never the text, choices or answer of another question.
      {"codes naming no question get an empty entry", FastPrintTrueFalseTest,
       "5\r2 0 -1 6 32767\rp",
       " \r\n1, Statement 2.\r\n \r\n2,\r\n \r\n3,\r\n \r\n4,\r\n"
       " \r\n5,\r\n" +
           kHeading + "1,  F\r\n2,  ?\r\n3,  ?\r\n4,  ?\r\n5,  ?\r\n",
       "F\r\n?\r\n?\r\n?\r\n?\r\n"},
      {"multiple-choice codes naming no question print no choices",
       FastPrintMultipleChoiceTest, "3\r3 0 6\rx",
       " \r\n1, Q3?\r\na,3a\r\nb,3b\r\nc,3c\r\nd,3d\r\ne,3e\r\n"
       " \r\n2,\r\n \r\n3,\r\n",
       "e\r\n?\r\n?\r\n"},
  };
  for (const PaperCase& paper : cases) ExpectPaper(paper);
}

const char* const kInvalidBoxRows[] = {
    "   ",
    "   ",
    "   ",
    "╔═════════════════════════════════════════════════════════════════════════"
    "════╗",
    "║                         ┌─────────────────────────┐                     "
    "    ║",
    "║                         │     C A U T I O N !     │                     "
    "    ║",
    "║                         └─────────────────────────┘                     "
    "    ║",
    "║                                                                         "
    "    ║",
    "║      YOU HAVE KEYED IN SOME INVALID VALUE(S)! IN THE FAST-PRINTING "
    "MODE,    ║",
    "║                                                                         "
    "    ║",
    "║      ONLY INTEGER VALUE IS VALID!!!                                     "
    "    ║",
    "║                                                                         "
    "    ║",
    "║      FAST-PRINTING MODE CAN PERFORM WELL IF YOU USE IT CORRECTLY. SO,   "
    "    ║",
    "║                                                                         "
    "    ║",
    "║      WE ARE NOW INVITING YOU TO READ THE USER GUIDE BY RETURNING TO     "
    "    ║",
    "║                                                                         "
    "    ║",
    "║      DOS AND TYPE \"README\" (press enter).                             "
    "      ║",
    "║                                                                         "
    "    ║",
    "║                                                                         "
    "    ║",
    "╚═════════════════════════════════════════════════════════════════════════"
    "════╝",
    "   ",
    "   ",
    "   ",
    "   ",
    "",
};

// "12,13" is one item that is not an integer: the questions before it are
// printed, the box is shown for 13.25 s without reading a key, and the
// program ends with exit code 0.
TEST_F(FastPrintTest, CommaSeparatedCodesEndTheProgramAfterTheBox) {
  WriteTrueFalseBank();
  Type("4\r1 2\r12,13 3\rk");
  const RunResult result = RunScreen(FastPrintTrueFalseTest);
  ASSERT_EQ(result.outcome, Outcome::kProgramEnd);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(terminal_.pauses(), std::vector<int>{13250});
  EXPECT_EQ(terminal_.keys_left(), 1u);  // the box read no key
  EXPECT_EQ(printer_.bytes, " \r\n1, Statement 1.\r\n \r\n2, Statement 2.\r\n");
  EXPECT_EQ(AnswerKey(), "T\r\nF\r\n");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(RowIs(row, kInvalidBoxRows[row - 1]));
  }
  EXPECT_TRUE(ColoursAre(4, 1, 79, 1, 7));
  EXPECT_TRUE(ColoursAre(6, 1, 29, 1, 7));
  EXPECT_TRUE(ColoursAre(6, 30, 47, 4, 7));
  EXPECT_TRUE(ColoursAre(6, 48, 79, 1, 7));
  EXPECT_TRUE(ColoursAre(17, 1, 79, 1, 7));
  EXPECT_TRUE(CursorAt(1, 7));
}

TEST_F(FastPrintTest, OtherInvalidCodesTakeTheSamePath) {
  for (const char* codes : {"abc", "40000", "-32769", "7x"}) {
    SCOPED_TRACE(codes);
    WriteMultipleChoiceBank();
    printer_.bytes.clear();
    const size_t pauses = terminal_.pauses().size();
    Type(std::string("2\r2 ") + codes + "\r");
    const RunResult result = RunScreen(FastPrintMultipleChoiceTest);
    ASSERT_EQ(result.outcome, Outcome::kProgramEnd);
    EXPECT_EQ(terminal_.pauses().size(), pauses + 1);
    EXPECT_EQ(printer_.bytes,
              " \r\n1, Q2?\r\na,2a\r\nb,2b\r\nc,2c\r\nd,2d\r\n");
    EXPECT_EQ(AnswerKey(), "b\r\n");
    EXPECT_TRUE(RowIs(9, kInvalidBoxRows[8]));
  }
}

TEST_F(FastPrintTest, NoQuestionFileLeavesTheKeyEmptyAndGoesBack) {
  for (auto screen : {FastPrintTrueFalseTest, FastPrintMultipleChoiceTest}) {
    folder_.Write("answer.dat", "T\r\nF\r\n");
    printer_.bytes.clear();
    // Count, then the key for the caution; no code is read, so the "1" and
    // the Enter after it stay in the script.
    Type("2\rk1\r");
    const RunResult result = RunScreen(screen);
    ASSERT_EQ(result.outcome, Outcome::kReturned);
    EXPECT_EQ(terminal_.keys_left(), 2u);
    EXPECT_TRUE(folder_.Exists("answer.dat"));
    EXPECT_EQ(AnswerKey(), "");
    EXPECT_EQ(printer_.bytes, "");
    EXPECT_EQ(machine().console.line_buffer(), 128u);
    EXPECT_TRUE(RowIs(4, "                                    CAUTION   "));
    terminal_ = ScriptedTerminal();
  }
}

// The choice files are opened with the question file, before the code is
// read; a missing one is a run-time error, not the no-data path.
TEST_F(FastPrintTest, MissingChoiceFileIsARuntimeError) {
  WriteMultipleChoiceBank();
  ASSERT_EQ(std::remove("mcchoice.002"), 0);
  Type("1\r2\r");
  const RunResult result = RunScreen(FastPrintMultipleChoiceTest);
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(terminal_.keys_left(), 2u);
  EXPECT_EQ(printer_.bytes, "");
}

// After either way back to the menu a typed line holds 126 characters again.
TEST_F(FastPrintTest, TypedLinesAreLimitedTo126CharactersAfterLeaving) {
  for (bool with_bank : {true, false}) {
    SCOPED_TRACE(with_bank ? "after a test" : "after the no-data path");
    if (with_bank) WriteTrueFalseBank();
    Type(with_bank ? "1\r1\rx" : "1\rk");
    Type(std::string(130, 'a') + "\r");
    std::string line;
    const RunResult result =
        RunScreen([](Machine& m) { FastPrintTrueFalseTest(m); });
    ASSERT_EQ(result.outcome, Outcome::kReturned);
    Run([&line](Machine& m) { line = m.console.ReadLn(); });
    EXPECT_EQ(line, std::string(126, 'a'));
    if (with_bank) {
      ASSERT_EQ(std::remove("tfquest.dat"), 0);
    }
  }
}

TEST_F(FastPrintTest, PrinterRefusedAtTheFirstProbeIsWaitedFor) {
  WriteTrueFalseBank();
  printer_.offline = true;
  // Keys: "2\r" the count, "4 1\r" the codes, then "k" at the dialog.
  terminal_.before_key = [this](int keys_read) {
    if (keys_read == 6) printer_.offline = false;
  };
  Type("2\r4 1\rkx");
  ASSERT_EQ(RunScreen(FastPrintTrueFalseTest).outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.refused, 1);
  EXPECT_EQ(printer_.bytes, " \r\n1, Statement 4.\r\n \r\n2, Statement 1.\r\n");
  EXPECT_EQ(AnswerKey(), "T\r\nT\r\n");
  // The dialog stays on the screen; the offer is written below it.
  EXPECT_TRUE(RowIs(6,
                    " Did you turn on your printer? I do not think that your "
                    "printer is on line."));
  EXPECT_TRUE(
      RowIs(8, " Please check your printer. Press any key to print... "));
  EXPECT_TRUE(RowIs(10, kOffer1));
}

TEST_F(FastPrintTest, EveryRefusedProbeShowsTheDialogAgain) {
  WriteMultipleChoiceBank();
  printer_.refuse_next = 3;
  Type("1\r1\rabcx");
  ASSERT_EQ(RunScreen(FastPrintMultipleChoiceTest).outcome, Outcome::kReturned);
  EXPECT_EQ(printer_.refused, 3);
  EXPECT_EQ(terminal_.keys_read(), 8);
  EXPECT_EQ(printer_.bytes, " \r\n1, Q1?\r\na,1a\r\nb,1b\r\nc,1c\r\n");
}

// Only the probe is tested; a question line the printer refuses ends the
// program with the run-time error report.
TEST_F(FastPrintTest, PrinterFailingAfterTheProbeIsARuntimeError) {
  WriteTrueFalseBank();
  printer_.before_send = [this](int sends) {
    if (sends == 1) printer_.offline = true;
  };
  Type("1\r3\r");
  const RunResult result = RunScreen(FastPrintTrueFalseTest);
  EXPECT_EQ(result.outcome, Outcome::kRuntimeError);
  EXPECT_EQ(result.exit_code, 160);
  EXPECT_EQ(printer_.bytes, " \r\n");
  EXPECT_EQ(AnswerKey(), "F\r\n");
}

}  // namespace
}  // namespace talno::testing
