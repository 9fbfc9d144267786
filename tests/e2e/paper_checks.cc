/*
 * Compares the text read back from a PDF with the lines that should have been printed, word by
 * word, so that wraps and spacing do not count. The expected blocks become one flat list of words,
 * each flagged if it begins its block. The pages are then read in order into a second list, with
 * the page number rows checked and left out. The flags tell whether a page broke inside a block,
 * and the two lists must be equal at the end. Margins are checked apart, from word positions.
 */
#include "e2e/paper_checks.h"

#include <map>
#include <regex>
#include <sstream>

namespace talno::e2e {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

}  // namespace

std::string TestCp437ToUtf8(const std::string& bytes) {
  static const std::map<unsigned char, std::string> kCharacters = {
      {0x81, "ü"}, {0x82, "é"}, {0x89, "ë"}, {0xA4, "ñ"}, {0xE0, "α"},
      {0xE1, "ß"}, {0xE3, "π"}, {0xE4, "Σ"}, {0xE6, "µ"}, {0xF1, "±"}};
  std::string text;
  for (const char c : bytes) {
    const auto found = kCharacters.find(static_cast<unsigned char>(c));
    // A byte outside the table is copied as it is, which suits ASCII: "w\x82t" becomes "wét".
    // Another accented character in a test needs its own entry, or the expected text is not valid
    // UTF-8.
    text += found != kCharacters.end() ? found->second : std::string(1, c);
  }
  return text;
}

namespace {

// The words of the blocks, and whether each begins its block.
void BlockWords(const Blocks& blocks, std::vector<std::string>& words,
                std::vector<bool>& block_starts) {
  for (const std::vector<std::string>& block : blocks) {
    // Stays true until a word is stored, so an empty first line does not lose the start of the
    // block. The line "1, Water is wét." gives four words flagged true, false, false, false.
    bool first = true;
    for (const std::string& line : block) {
      for (const std::string& word : Words(line)) {
        words.push_back(word);
        block_starts.push_back(first);
        first = false;
      }
    }
  }
}

// Adds the words of page `page` (1-based) of `pdf` to `seen`, and its text
// to `shown`; a failure when the page does not carry its number once.
::testing::AssertionResult ReadPage(const testing::PdfDocument& pdf,
                                    size_t page, std::vector<std::string>& seen,
                                    std::string& shown) {
  static const std::regex foot("^ *page ([0-9]+) of ([0-9]+) *$");
  int feet = 0;
  shown += "--- page " + std::to_string(page) + "\n";
  for (const std::string& row : testing::TextLines(pdf.page_text[page - 1])) {
    std::smatch number;
    if (!std::regex_match(row, number, foot)) {
      shown += row + "\n";
      for (const std::string& word : Words(row)) seen.push_back(word);
      continue;
    }
    ++feet;
    // Compared as text, so "page 02 of 5" fails on page 2.
    if (number[1] != std::to_string(page) ||
        number[2] != std::to_string(pdf.pages)) {
      return ::testing::AssertionFailure()
             << "page " << page << " says \"" << row << "\"";
    }
  }
  if (feet != 1) {
    return ::testing::AssertionFailure()
           << "page " << page << " has " << feet << " page numbers";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult PagesHoldInOrder(const testing::PdfDocument& pdf,
                                            const Blocks& blocks) {
  if (!pdf.read) return ::testing::AssertionFailure() << "not a whole PDF";
  std::vector<std::string> printed;
  std::vector<bool> block_starts;
  BlockWords(blocks, printed, block_starts);
  std::vector<std::string> seen;
  std::string pages;
  for (size_t page = 1; page <= pdf.page_text.size(); ++page) {
    // The number of words on the pages before is also the index in `printed` of this page's first
    // word, as long as those pages matched. A word lost or added earlier shifts it, and may be
    // reported as a page beginning inside a block.
    const size_t page_start = seen.size();
    if (auto read = ReadPage(pdf, page, seen, pages); !read) return read;
    // The size test covers pages with more words than were printed; the comparison after the loop
    // reports those.
    if (page > 1 && page_start < block_starts.size() &&
        !block_starts[page_start]) {
      return ::testing::AssertionFailure()
             << "page " << page << " begins inside a block, at \""
             << printed[page_start] << "\":\n"
             << pages;
    }
  }
  if (seen == printed) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < seen.size() && at < printed.size() && seen[at] == printed[at]) {
    ++at;
  }
  return ::testing::AssertionFailure()
         << "the pages differ from what was printed at word " << at << " (\""
         << (at < printed.size() ? printed[at] : "(end)") << "\" printed, \""
         << (at < seen.size() ? seen[at] : "(end)") << "\" on paper):\n"
         << pages;
}

::testing::AssertionResult WithinMargins(const testing::PdfDocument& pdf,
                                         double width, double margin) {
  for (size_t page = 0; page < pdf.page_words.size(); ++page) {
    for (const testing::PdfWord& word : pdf.page_words[page]) {
      // Half a point of tolerance: with width 595.28 and margin 56, a word may run from 55.5 to
      // 539.78. A PDF without words passes, so this does not replace PagesHoldInOrder.
      if (word.x_min < margin - 0.5 || word.x_max > width - margin + 0.5) {
        return ::testing::AssertionFailure()
               << "\"" << word.text << "\" on page " << page + 1
               << " runs from " << word.x_min << " to " << word.x_max
               << " points";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace talno::e2e
