// TALNO_PRINTER=cups:QUEUE against a CUPS scheduler of the test's own: each
// printout one job of laid-out PDF pages on the queue's default paper, no
// question split between pages, the queue checked at start, a stopped queue
// as a printer that is not on line, and a refused job kept in LPT1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/cups_scheduler.h"
#include "e2e/e2e_steps.h"
#include "e2e/paper_checks.h"
#include "e2e/pty_session.h"
#include "support/pdf_reader.h"

namespace talno::e2e {
namespace {

using testing::PdfDocument;
using testing::ReadPdf;

// The scheduler works apart from the program, so a job can still be in progress after the program
// has exited.
constexpr auto kJobTimeout = std::chrono::seconds(60);

// 40 multiple-choice questions with 3, 4 and 5 choices, in code page 437
// (é 0x82, ü 0x81, ñ 0xA4, α 0xE0, ß 0xE1, π 0xE3, Σ 0xE4, ± 0xF1, µ 0xE6).
// Question 7 has the 126 characters a typed line holds.
struct McBank {
  std::string questions;
  std::string choices[3];
  Blocks printed;  // the test paper: one block a question, in UTF-8
};

std::string LongQuestion() {
  std::string text =
      "Which of these words, read aloud slowly by the whole "
      "class, rhymes with the Greek letter \xE3 and also with "
      "the sound of a bee buzzing";
  while (text.size() < 126) text += ".";
  return text;
}

// Builds the bank files and the expected paper together, so the two cannot drift apart: the files
// get the code page 437 bytes, `printed` the same text as UTF-8.
McBank MultipleChoiceBank(int count) {
  McBank bank;
  for (int i = 1; i <= count; ++i) {
    // The number of choices goes round 4, 5, 3, and the right answer is taken modulo that number
    // so that it names an existing choice. Question 1 has 4 choices and answer b, question 2 has 5
    // and c, question 3 has 3 and a.
    const int choices = 3 + i % 3;
    const std::string text =
        i == 7 ? LongQuestion()
               : "Caf\x82 number " + std::to_string(i) +
                     ": is \xE0 + \xE1 = \xE4 or \xF1 \xE6" + "?";
    bank.questions += std::to_string(choices) + " " +
                      static_cast<char>('a' + i % choices) + " " + text +
                      "\r\n";
    std::vector<std::string> block = {std::to_string(i) + ", " +
                                      TestCp437ToUtf8(text)};
    for (int c = 0; c < choices; ++c) {
      // The literal is split because b is a hexadecimal digit: unsplit, the escape would read on
      // into "ber".
      const std::string choice =
          "Se\xA4or \x81"
          "ber choice " +
          std::to_string(c + 1);
      // Index 0 is for questions with 3 choices, 2 for those with 5. The lines carry no question
      // number, so they must be added in question order. For 40 questions the three strings get
      // 39, 56 and 65 lines.
      bank.choices[choices - 3] += choice + "\r\n";
      // No blank follows the comma, so "a,Señor" counts as one word when the pages are compared.
      block.push_back(std::string(1, static_cast<char>('a' + c)) + "," +
                      TestCp437ToUtf8(choice));
    }
    bank.printed.push_back(block);
  }
  return bank;
}

// GoogleTest makes a new fixture for each test, so each has its own scheduler and the tests can
// count their jobs from 1.
class PaperCupsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = cups_.Start();
    // A fatal failure in SetUp keeps the test body from running, so no session is started without
    // a scheduler.
    ASSERT_EQ(why, "") << "this test needs a CUPS scheduler of its own: "
                       << why;
  }

  SessionOptions Options(const std::string& queue = CupsScheduler::kQueue) {
    SessionOptions options;
    options.printer = "cups:" + queue;
    // CUPS_SERVER sends the program's CUPS calls to this scheduler's socket instead of the
    // system's. The socket is asked for here, after SetUp has started the scheduler.
    options.extra_env["CUPS_SERVER"] = cups_.socket();
    return options;
  }

  ::testing::AssertionResult JobsCompleted(size_t count) {
    if (cups_.WaitForCompletedJobs(count, kJobTimeout)) {
      return ::testing::AssertionSuccess();
    }
    // The program's screen would not explain a job stuck in the scheduler, so the failure shows
    // the end of the scheduler's log.
    return ::testing::AssertionFailure() << cups_.ErrorLogTail();
  }

  // As a member of the fixture it outlives the PtySession local to each test, so the scheduler is
  // still there while the session is taken down.
  CupsScheduler cups_;
};

TEST_F(PaperCupsE2eTest, FortyQuestionsComeOutWholeOnNumberedA4Pages) {
  const McBank bank = MultipleChoiceBank(40);
  PtySession session(Options());
  session.folder().Write("mcquest.dat", bank.questions);
  for (int i = 0; i < 3; ++i) {
    // Gives mcchoice.001 to mcchoice.003, for 3, 4 and 5 choices. They are written before
    // StartAtMainMenu starts the program.
    session.folder().Write("mcchoice.00" + std::to_string(i + 1),
                           bank.choices[i]);
  }
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "1", kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "3", "How many questions"));
  ASSERT_TRUE(SendAndWaitForText(session, "40\r", "Enter the codes"));
  std::string codes;
  // All the codes in rising order, so that the paper follows the order of bank.printed.
  for (int i = 1; i <= 40; ++i) codes += std::to_string(i) + " ";
  ASSERT_TRUE(SendAndWaitForText(session, codes + "\r", "and press \"P\"."));
  // "p" asks for the answer list, which becomes the second job; the tests that answer "n" here
  // expect one printout.
  ASSERT_TRUE(SendAndWaitForText(session, "p", kMultipleChoiceMenu));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_EQ(session.OutputAfterRestore().find("talno:"), std::string::npos)
      << session.OutputAfterRestore();
  EXPECT_FALSE(session.folder().Exists("LPT1"));

  ASSERT_TRUE(JobsCompleted(2));
  const PdfDocument test = ReadPdf(cups_.OutputPath(1));
  EXPECT_EQ(test.title, "TALNO test, 40 questions");
  EXPECT_NE(test.page_size.find("(A4)"), std::string::npos) << test.page_size;
  // The questions and their 160 choices make 200 rows before any wrap, so three pages would need
  // at least 67 rows on one of them.
  EXPECT_GE(test.pages, 4);
  EXPECT_TRUE(PagesHoldInOrder(test, bank.printed));
  // 2 cm of margin on both sides of the 80 columns.
  EXPECT_TRUE(WithinMargins(test, 595.28, 56.0));

  // The long question breaks at a blank and goes on under its text.
  const std::vector<testing::PdfWord>* page = nullptr;
  size_t at = 0;
  for (const auto& words : test.page_words) {
    for (size_t i = 0; i < words.size(); ++i) {
      // Both words must be neighbours, since the second gives the left edge that the wrapped row
      // is measured against. The pointer stays valid because `test` is not changed afterwards.
      if (words[i].text == "7," && i + 1 < words.size() &&
          words[i + 1].text == "Which") {
        page = &words;
        at = i;
      }
    }
  }
  ASSERT_NE(page, nullptr);
  const double text_left = (*page)[at + 1].x_min;
  // Moves on to the first word at another height, which opens the next row. This relies on more
  // rows below the question on its page; its four choices are there when the block is whole.
  size_t next_row = at + 1;
  while ((*page)[next_row].y_min == (*page)[at].y_min) ++next_row;
  // Heights grow down the page, so a greater y_min is a lower row.
  EXPECT_GT((*page)[next_row].y_min, (*page)[at].y_min);
  EXPECT_NEAR((*page)[next_row].x_min, text_left, 0.5);

  const PdfDocument answers = ReadPdf(cups_.OutputPath(2));
  EXPECT_EQ(answers.title, "TALNO answer list");
  EXPECT_EQ(answers.pages, 1);
}

TEST_F(PaperCupsE2eTest, AListingTakesTheQueuesLetterPaperAndSplitsNoEntry) {
  ASSERT_EQ(cups_.AddQueue("letter", "Letter"), "");
  std::string bank;
  // The title and its rule form one block, so a page break between them would fail. The rule is a
  // single word and must match in length.
  Blocks printed = {
      {"TALNO -- Questions listing", "--------------------------------"}};
  for (int i = 1; i <= 154; ++i) {
    std::string text = "Statement " + std::to_string(i) + " lleva di\x89resis";
    // Every fifth runs past the 80 columns with its answer after it.
    if (i % 5 == 0) {
      // Entry 5 comes to 93 characters with its number and " Ans:T", so it cannot fit on one row.
      text += " and goes on for long enough to need a second row on paper";
    }
    bank += std::string(i % 2 != 0 ? "T " : "F ") + text + "\r\n";
    printed.push_back({std::to_string(i) + ", " + TestCp437ToUtf8(text) +
                       " Ans:" + (i % 2 != 0 ? "T" : "F")});
  }
  PtySession session(Options("letter"));
  session.folder().Write("tfquest.dat", bank);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "2", kTrueFalseMenu));
  // The job goes to the queue when the listing is back at the menu.
  session.Send("4");
  // Waited for while the program is still running: a listing held back until exit would time out
  // here.
  ASSERT_TRUE(JobsCompleted(1));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  const PdfDocument listing = ReadPdf(cups_.OutputPath(1));
  EXPECT_EQ(listing.title, "TALNO listing, true/false");
  EXPECT_NE(listing.page_size.find("(letter)"), std::string::npos)
      << listing.page_size;
  EXPECT_GE(listing.pages, 4);
  EXPECT_TRUE(PagesHoldInOrder(listing, printed));
  // Letter paper is 8.5 inches wide, at 72 points to the inch.
  EXPECT_TRUE(WithinMargins(listing, 612, 56.0));
}

TEST_F(PaperCupsE2eTest, AnUnknownQueueEndsTheProgramBeforeTheTitleScreen) {
  PtySession session(Options("ofice"));
  // Started directly, not through StartAtMainMenu, because the program should exit before there is
  // a menu to wait for.
  session.Start();
  EXPECT_EQ(session.WaitForExit(), 1);
  const std::string said = session.OutputAfterRestore();
  EXPECT_NE(said.find("talno: CUPS has no queue \"ofice\" (the queues CUPS "
                      "has: talno)"),
            std::string::npos)
      << said;
  EXPECT_EQ(session.FindRow("Press any key"), 0) << session.Dump();
}

TEST_F(PaperCupsE2eTest, AStoppedQueueIsAPrinterNotOnLineUntilItIsEnabled) {
  PtySession session(Options());
  session.folder().Write("tfquest.dat", "T Water is w\x82t.\r\n");
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "2", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "3", "How many questions"));
  ASSERT_TRUE(SendAndWaitForText(session, "1\r", "Enter the codes"));
  // Stopped only now, so that the check at start finds the queue enabled. cupsdisable stops
  // printing but lets the queue go on accepting jobs, unlike cupsreject in the next test.
  ASSERT_EQ(cups_.Admin("cupsdisable", {CupsScheduler::kQueue}).status, 0);
  ASSERT_TRUE(
      SendAndWaitForText(session, "1\r", "Did you turn on your printer?"));
  // Still stopped: the key brings the message again.
  session.Send("x");
  ASSERT_TRUE(session.WaitForText("Please check your printer."));
  ASSERT_EQ(cups_.Admin("cupsenable", {CupsScheduler::kQueue}).status, 0);
  // With the queue enabled again the same key goes through, and the test is printed without the
  // codes being typed a second time.
  ASSERT_TRUE(SendAndWaitForText(session, "x", "and press \"P\"."));
  ASSERT_TRUE(SendAndWaitForText(session, "n", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  ASSERT_TRUE(JobsCompleted(1));
  EXPECT_TRUE(
      PagesHoldInOrder(ReadPdf(cups_.OutputPath(1)), {{"1, Water is wét."}}));
}

TEST_F(PaperCupsE2eTest, AJobTheQueueRefusesIsKeptInLpt1AndSaidAtTheEnd) {
  PtySession session(Options());
  session.folder().Write("tfquest.dat", "T The sun is a star.\r\n");
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "2", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "3", "How many questions"));
  ASSERT_TRUE(SendAndWaitForText(session, "1\r", "Enter the codes"));
  ASSERT_TRUE(SendAndWaitForText(session, "1\r", "and press \"P\"."));
  // The queue stops taking jobs before the test's job is sent.
  ASSERT_EQ(cups_.Admin("cupsreject", {CupsScheduler::kQueue}).status, 0);
  ASSERT_TRUE(SendAndWaitForText(session, "n", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  // A refused job is no error of the program: it still exits with 0 and tells of it in its closing
  // message.
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();

  // The kept printout is the plain text with its blank first row, not a PDF.
  EXPECT_EQ(session.folder().Read("LPT1"), " \r\n1, The sun is a star.\r\n");
  const std::string said = session.OutputAfterRestore();
  EXPECT_NE(said.find("talno: CUPS queue \"talno\" did not take 1 printout ("),
            std::string::npos)
      << said;
  // The reason between the parentheses is left out of both searches, so its wording may vary.
  EXPECT_NE(
      said.find("); 1 printout kept in " + session.folder().path() + "/LPT1"),
      std::string::npos)
      << said;
  EXPECT_TRUE(cups_.CompletedJobs().empty());
}

}  // namespace
}  // namespace talno::e2e
