// Checks of printed pages as a teacher would look at them: every printed
// line there in order (a wrapped line read as one), no question or entry
// begun on one page and ended on the next, each page numbered, the text
// inside its margins.
#ifndef TALNO_TESTS_E2E_PAPER_CHECKS_H_
#define TALNO_TESTS_E2E_PAPER_CHECKS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pdf_reader.h"

namespace talno::e2e {

// The bytes of a bank line or a printed line in code page 437 as UTF-8,
// for the few characters the tests use (é ü ë ñ α ß π Σ ± µ).
std::string TestCp437ToUtf8(const std::string& bytes);

// Blocks of printed lines (UTF-8): a question with its choices, a heading,
// a listing entry.
using Blocks = std::vector<std::vector<std::string>>;

// The words of every block are on the pages, in order, and nothing else
// but the page numbers; each page says "page N of M" with M the page
// count; and every page after the first begins with the first word of a
// block, so no block is split between pages and no word is cut by a wrap.
::testing::AssertionResult PagesHoldInOrder(const testing::PdfDocument& pdf,
                                            const Blocks& blocks);

// No word of any page stands in the margins: at least `margin` points from
// the left and right edges of a sheet `width` wide.
::testing::AssertionResult WithinMargins(const testing::PdfDocument& pdf,
                                         double width, double margin);

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_PAPER_CHECKS_H_
