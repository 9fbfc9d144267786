// TALNO_PRINTER=pdf:FOLDER from the real program: a test and its answer
// list as two complete PDFs named by date, time and what they are; and the
// line that says where printouts went when they went to the default LPT1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_steps.h"
#include "e2e/paper_checks.h"
#include "e2e/pty_session.h"
#include "support/pdf_reader.h"

namespace talno::e2e {
namespace {

using testing::PdfDocument;
using testing::ReadPdf;

// The bytes are code page 437, as the program reads them. The answers, T then F, return in the
// expected answer lists below.
const std::string kBank =
    "T \xE0 is the first Greek letter.\r\nF Caf\x82s never close.\r\n";

// Prints a fast test of both questions and its answer list, then ends.
::testing::AssertionResult PrintTestAndAnswers(PtySession& session) {
  // All seven steps run, in this order, while the list is being built; the loop only looks at the
  // results afterwards and returns the first failure. The order is therefore the order of the keys
  // typed.
  for (const auto& step :
       {StartAtMainMenu(session),
        SendAndWaitForText(session, "2", kTrueFalseMenu),
        SendAndWaitForText(session, "3", "How many questions"),
        SendAndWaitForText(session, "2\r", "Enter the codes"),
        SendAndWaitForText(session, "1 2\r", "and press \"P\"."),
        SendAndWaitForText(session, "p", kTrueFalseMenu),
        SendAndWaitForMainMenu(session, "5")}) {
    if (!step) return step;
  }
  session.Send("5");
  const auto status = session.WaitForExit();
  // An empty status also differs from 0, so a program that gave no exit status is a failure too,
  // shown as -1.
  if (status != 0) {
    return ::testing::AssertionFailure()
           << "exit status " << status.value_or(-1) << "\n"
           << session.Dump();
  }
  return ::testing::AssertionSuccess();
}

TEST(PaperFolderE2eTest, EachPrintoutIsAPdfFileNamedByDateTimeAndWhatItIs) {
  SessionOptions options;
  // A relative path of two levels, neither made by the test: the program must create both, inside
  // the session's folder.
  options.printer = "pdf:papers/december";
  PtySession session(options);
  session.folder().Write("tfquest.dat", kBank);
  // The times on either side of the run bound the minutes that the file names may carry.
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(PrintTestAndAnswers(session));
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(session.OutputAfterRestore().find("talno:"), std::string::npos)
      << session.OutputAfterRestore();

  const std::string folder = session.folder().PathOf("papers/december");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
  // 2026-12-21-0930-answers.pdf and ...-test.pdf, of a minute of the run.
  const std::regex named(
      "([0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{4})-(answers|test)\\.pdf");
  std::vector<std::string> stamps;
  // Begins at the start of the minute, so that each minute touched by the run gives a stamp. With
  // before = 170 and after = 185 it visits 120 and 180; stepping from 170 would miss the second
  // minute.
  for (std::time_t at = before - before % 60; at <= after; at += 60) {
    char stamp[32];
    std::tm local{};
    ::localtime_r(&at, &local);
    // strftime returns 0 when the result does not fit; the stamp takes 15 characters and the
    // closing null.
    ASSERT_GT(std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local), 0u);
    stamps.emplace_back(stamp);
  }
  for (const std::string& name : names) {
    std::smatch parts;
    // The whole name has to match, so a leftover file under another name fails here. The first
    // group is the stamp looked up below.
    ASSERT_TRUE(std::regex_match(name, parts, named)) << name;
    EXPECT_NE(std::find(stamps.begin(), stamps.end(), parts[1].str()),
              stamps.end())
        << name;
  }
  EXPECT_NE(names[0].find("-answers.pdf"), std::string::npos);
  EXPECT_NE(names[1].find("-test.pdf"), std::string::npos);

  const PdfDocument test = ReadPdf(folder + "/" + names[1]);
  EXPECT_EQ(test.title, "TALNO test, 2 questions");
  // The C locale's paper is A4.
  EXPECT_NE(test.page_size.find("(A4)"), std::string::npos) << test.page_size;
  EXPECT_TRUE(PagesHoldInOrder(
      test, {{"1, α is the first Greek letter."}, {"2, Cafés never close."}}));
  const PdfDocument answers = ReadPdf(folder + "/" + names[0]);
  EXPECT_EQ(answers.title, "TALNO answer list");
  // Only words are compared, so the blank rows and the double blank of "1,  T" in the plain text
  // need not appear here. As one block, the list may not be split between pages.
  EXPECT_TRUE(PagesHoldInOrder(
      answers, {{"THE ANSWER(S) FOR THIS TEST:", "1, T", "2, F"}}));
  EXPECT_FALSE(session.folder().Exists("LPT1"));
}

TEST(PaperFolderE2eTest, PrintoutsToTheDefaultLpt1AreSaidAtTheEnd) {
  PtySession session;  // no TALNO_PRINTER: the file LPT1
  session.folder().Write("tfquest.dat", kBank);
  ASSERT_TRUE(PrintTestAndAnswers(session));
  const std::string said = session.OutputAfterRestore();
  // Two printouts, because the test and its answer list count separately even though they share
  // one file.
  EXPECT_NE(
      said.find("talno: 2 printouts appended to " + session.folder().path() +
                "/LPT1; to print on paper start TALNO with "
                "TALNO_PRINTER=cups, or with TALNO_PRINTER=pdf:FOLDER "
                "for PDF files\n"),
      std::string::npos)
      << said;
  // The exact bytes, where the PDF checks look at words only: characters stay in code page 437,
  // each question follows a row of one blank, and the answer list is appended after the test.
  EXPECT_EQ(session.folder().Read("LPT1"),
            " \r\n1, \xE0 is the first Greek letter.\r\n \r\n2, Caf\x82s never "
            "close.\r\n  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n"
            "  \r\n  \r\n1,  T\r\n2,  F\r\n");
}

TEST(PaperFolderE2eTest, AFolderThatCannotBeMadeEndsTheProgramAtStart) {
  SessionOptions options;
  // tfquest.dat is an ordinary file, so no folder can be made beneath it and the system answers
  // "Not a directory". The bank must be written before Start for that to be the error.
  options.printer = "pdf:tfquest.dat/papers";
  PtySession session(options);
  session.folder().Write("tfquest.dat", kBank);
  session.Start();
  // The folder is tried at start, so a bad setting shows before any test has been put together.
  EXPECT_EQ(session.WaitForExit(), 1);
  EXPECT_NE(session.OutputAfterRestore().find(
                "talno: cannot print into the folder tfquest.dat/papers: Not "
                "a directory\n"),
            std::string::npos)
      << session.OutputAfterRestore();
  EXPECT_EQ(session.FindRow("Press any key"), 0);
}

}  // namespace
}  // namespace talno::e2e
