// A test and its answer key printed through a real CUPS scheduler with the
// print command the README gives: two jobs, the text as printed in UTF-8,
// and a PDF whose lines are all there and none wrapped.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/cups_scheduler.h"
#include "e2e/e2e_steps.h"
#include "e2e/pty_session.h"

namespace talno::e2e {
namespace {

// The bank in code page 437: É 0x90, é 0x82, è 0x8A, û 0x96. The third
// question fills its printed line to column 78.
const std::string kLongText =
    "The sea is salty; this plain line reaches column 78 of the page, no more.";
const std::string kBank =
    "T \x90t\x82 comes after spring, then autumn.\r\n"
    "F Caf\x82s close at noon; cr\x8Ame br\x96l\x82"
    "e too.\r\n"
    "T " +
    kLongText + "\r\n";

// What the command gets: the printout in UTF-8, one job each.
const std::string kTestPaper =
    " \r\n1, Été comes after spring, then autumn.\r\n"
    " \r\n2, Cafés close at noon; crème brûlée too.\r\n"
    " \r\n3, " +
    kLongText + "\r\n";
const std::string kAnswerList =
    "  \r\n  \r\n  \r\n    THE ANSWER(S) FOR THIS TEST: \r\n  \r\n  \r\n"
    "1,  T\r\n2,  F\r\n3,  T\r\n";

// The text filter embeds its font with no map from glyphs back to
// characters, so pdftotext gives each glyph's number in the font as its
// character. The scheduler has one font, DejaVu Sans Mono, which numbers
// the ASCII glyphs in the standard order, space 3 to tilde 97: a character
// is its glyph number plus 29. Glyphs 9 to 13 come out as white space, as
// does pdftotext's own spacing, so & ' ( ) * and = read as blanks; blanks
// are compared as one.
std::string Normalised(std::string_view line) {
  std::string out;
  for (const char c : line) {
    const bool blank = c == ' ' || std::string_view("&'()*=").find(c) !=
                                       std::string_view::npos;
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string FromGlyphNumbers(std::string_view extracted) {
  std::string text;
  for (const char c : extracted) {
    const auto code = static_cast<unsigned char>(c);
    const bool glyph =
        code >= 3 && code <= 97 && (code < 9 || code > 13) && code != ' ';
    text += glyph ? static_cast<char>(code + 29) : c;
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every line of `printed` in plain ASCII that is not blank stands, whole, on
// a line of the PDF's text, in the same order.
::testing::AssertionResult AsciiLinesInOrder(const std::string& printed,
                                             const std::string& pdf_path) {
  const CommandResult text =
      RunCommand({"pdftotext", "-layout", pdf_path, "-"});
  if (text.status != 0) {
    return ::testing::AssertionFailure() << "pdftotext failed on " << pdf_path;
  }
  std::vector<std::string> pdf_lines;
  for (const std::string& line : Lines(text.out)) {
    pdf_lines.push_back(Normalised(FromGlyphNumbers(line)));
  }
  size_t at = 0;
  for (const std::string& line : Lines(printed)) {
    bool ascii = true;
    for (const char c : line)
      ascii = ascii && static_cast<unsigned char>(c) < 128;
    const std::string wanted = Normalised(line);
    if (!ascii || wanted.empty()) continue;
    while (at < pdf_lines.size() && pdf_lines[at] != wanted) ++at;
    if (at == pdf_lines.size()) {
      std::string seen;
      for (const std::string& l : pdf_lines) seen += "|" + l + "|\n";
      return ::testing::AssertionFailure()
             << "not found in order: |" << wanted << "|\nthe PDF's lines:\n"
             << seen;
    }
    ++at;
  }
  return ::testing::AssertionSuccess();
}

TEST(CupsPrintE2eTest, ATestAndItsAnswerKeyBecomeTwoCompletedJobs) {
  CupsScheduler cups;
  const std::string why = cups.Start();
  ASSERT_EQ(why, "") << "this test needs a CUPS scheduler of its own: " << why;

  SessionOptions options;
  options.printer = "|lp -h " + cups.socket() + " -d " + CupsScheduler::kQueue;
  PtySession session(options);
  session.folder().Write("tfquest.dat", kBank);
  ASSERT_TRUE(StartAtMainMenu(session));
  ASSERT_TRUE(SendAndWaitForText(session, "2", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForText(session, "3", "How many questions"));
  ASSERT_TRUE(SendAndWaitForText(session, "3\r", "Enter the codes"));
  ASSERT_TRUE(SendAndWaitForText(session, "1 2 3\r", "and press \"P\"."));
  ASSERT_TRUE(SendAndWaitForText(session, "p", kTrueFalseMenu));
  ASSERT_TRUE(SendAndWaitForMainMenu(session, "5"));
  session.Send("5");
  ASSERT_EQ(session.WaitForExit(), 0) << session.Dump();
  EXPECT_EQ(session.OutputAfterRestore().find("talno:"), std::string::npos)
      << session.OutputAfterRestore();

  ASSERT_TRUE(cups.WaitForCompletedJobs(2, std::chrono::seconds(30)))
      << cups.ErrorLogTail();
  EXPECT_EQ(cups.CompletedJobs().size(), 2u);
  EXPECT_EQ(cups.ReceivedDocument(1), kTestPaper);
  EXPECT_EQ(cups.ReceivedDocument(2), kAnswerList);
  EXPECT_EQ(cups.Outputs().size(), 2u);
  EXPECT_TRUE(AsciiLinesInOrder(kTestPaper, cups.OutputPath(1)));
  EXPECT_TRUE(AsciiLinesInOrder(kAnswerList, cups.OutputPath(2)));
}

}  // namespace
}  // namespace talno::e2e
