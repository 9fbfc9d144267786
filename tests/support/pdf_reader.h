// What poppler's tools read from a PDF: the text of each page (pdftotext
// -layout), the document's properties (pdfinfo) and its fonts (pdffonts).
#ifndef TALNO_TESTS_SUPPORT_PDF_READER_H_
#define TALNO_TESTS_SUPPORT_PDF_READER_H_

#include <string>
#include <vector>

namespace talno::testing {

// A word where pdftotext -bbox found it, in points from the top left.
struct PdfWord {
  std::string text;
  double x_min, y_min, x_max, y_max;
};

struct PdfDocument {
  bool read = false;  // pdfinfo took it: a whole, valid PDF
  int pages = 0;
  std::string page_size;  // as pdfinfo says it: "595.28 x 841.89 pts (A4)"
  std::string title;
  std::string fonts;                             // pdffonts' table
  std::vector<std::string> page_text;            // UTF-8, page 1 first
  std::vector<std::vector<PdfWord>> page_words;  // in reading order
};

PdfDocument ReadPdf(const std::string& path);

// The lines of a text, without their line ends and trailing blanks.
std::vector<std::string> TextLines(const std::string& text);

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_PDF_READER_H_
