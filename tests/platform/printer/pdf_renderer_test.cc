// The PDF pages of a printout, read back with poppler: every code page 437
// character drawn and extractable, the font embedded, the pages numbered,
// the paper's size, and a sink that refuses stops the drawing.
#include "platform/printer/pdf_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "support/pdf_reader.h"
#include "support/temp_folder.h"

namespace talno::testing {
namespace {

class PdfRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    font_ = PdfFont::Load(why);
    ASSERT_NE(font_, nullptr) << why;
  }

  // `bytes` printed on `paper`, each line a block, drawn into `name`.
  PdfDocument Render(const std::string& bytes, const Paper& paper,
                     const std::string& name = "out.pdf") {
    int error = 0;
    Printout printout(GeometryFor(paper).rows, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(printout.Append(bytes), 0);
    printout.Finish();
    FILE* out = std::fopen(name.c_str(), "wb");
    const std::string failure = RenderPdf(
        printout, paper, *font_, "TALNO test, 3 questions",
        [out](std::string_view data) {
          return std::fwrite(data.data(), 1, data.size(), out) == data.size();
        });
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(failure, "");
    return ReadPdf(folder_.path() + "/" + name);
  }

  TempFolder folder_;
  std::unique_ptr<PdfFont> font_;
};

TEST_F(PdfRendererTest, EveryCodePage437CharacterIsDrawnAndReadBack) {
  // Bytes 32 to 255 in rows of 32, each after a marker so that pdftotext
  // keeps the row's leading blank.
  std::string printed;
  std::string wanted;
  for (int row = 1; row < 8; ++row) {
    std::string bytes;
    for (int code = row * 32; code < row * 32 + 32; ++code) {
      bytes += static_cast<char>(code);
      if (code != 255) {
        EXPECT_TRUE(font_->HasGlyph(Cp437ToUnicode(static_cast<uint8_t>(code))))
            << "no glyph for byte " << code;
      }
    }
    printed += "|" + bytes + "|\r\n";
    wanted += "|" + Cp437ToUtf8(bytes) + "|\n";
  }
  const PdfDocument pdf = Render(printed, A4Paper());
  ASSERT_TRUE(pdf.read);
  ASSERT_EQ(pdf.pages, 1);
  std::string seen;
  for (const std::string& line : TextLines(pdf.page_text[0])) {
    if (!line.empty() && line.front() == '|') seen += line + "\n";
  }
  // Byte 255 is a no-break space, which pdftotext gives as a blank.
  std::string no_break = Cp437ToUtf8("\xFF");
  for (size_t at = wanted.find(no_break); at != std::string::npos;
       at = wanted.find(no_break)) {
    wanted.replace(at, no_break.size(), " ");
  }
  EXPECT_EQ(seen, wanted);
  // One face, DejaVu Sans Mono, embedded (as subsets) with its map back to
  // the characters.
  EXPECT_NE(pdf.fonts.find("DejaVuSansMono"), std::string::npos) << pdf.fonts;
  EXPECT_EQ(pdf.fonts.find(" no "), std::string::npos) << pdf.fonts;
  EXPECT_EQ(pdf.title, "TALNO test, 3 questions");
}

TEST_F(PdfRendererTest, EachPageSaysItsNumberAndHowManyThereAre) {
  std::string printed;
  for (int i = 1; i <= 150; ++i)
    printed += "line " + std::to_string(i) + "\r\n";
  const PdfDocument pdf = Render(printed, A4Paper());
  const int rows = GeometryFor(A4Paper()).rows;
  const int pages = (150 + rows - 1) / rows;
  ASSERT_EQ(pdf.pages, pages);
  int line = 1;
  for (int page = 1; page <= pages; ++page) {
    const std::vector<std::string> text =
        TextLines(pdf.page_text[static_cast<size_t>(page - 1)]);
    const std::string foot =
        "page " + std::to_string(page) + " of " + std::to_string(pages);
    int feet = 0;
    for (const std::string& row : text) {
      if (row.find_first_not_of(' ') == std::string::npos) continue;
      if (row.find(foot) != std::string::npos) {
        ++feet;
      } else {
        EXPECT_EQ(row, "line " + std::to_string(line)) << "page " << page;
        ++line;
      }
    }
    EXPECT_EQ(feet, 1) << "page " << page;
    // Centred at the foot: the words "page N of M" as wide left and right
    // of the page's middle, below every line of text.
    const std::vector<PdfWord>& words =
        pdf.page_words[static_cast<size_t>(page - 1)];
    ASSERT_GE(words.size(), 4u);
    const PdfWord& first = words[words.size() - 4];
    const PdfWord& last = words.back();
    EXPECT_EQ(first.text, "page");
    EXPECT_NEAR(first.x_min + last.x_max, 595.28, 1.0);
    for (size_t i = 0; i + 4 < words.size(); ++i) {
      EXPECT_LT(words[i].y_max, first.y_min);
    }
  }
  EXPECT_EQ(line, 151);
}

TEST_F(PdfRendererTest, ABlankLineAtTheTopOfAPageIsLeftOut) {
  // A full first page, then the blank line that comes before a question.
  const int rows = GeometryFor(A4Paper()).rows;
  std::string printed;
  for (int i = 1; i <= rows; ++i) printed += "row" + std::to_string(i) + "\r\n";
  printed += " \r\nnext\r\n";
  const PdfDocument pdf = Render(printed, A4Paper());
  ASSERT_EQ(pdf.pages, 2);
  ASSERT_FALSE(pdf.page_words[1].empty());
  EXPECT_EQ(pdf.page_words[1][0].text, "next");
  EXPECT_NEAR(pdf.page_words[1][0].y_min, pdf.page_words[0][0].y_min, 0.01);
}

TEST_F(PdfRendererTest, ThePagesHaveThePapersSize) {
  EXPECT_NE(Render("A4\r\n", A4Paper(), "a4.pdf").page_size.find("(A4)"),
            std::string::npos);
  EXPECT_NE(Render("Letter\r\n", LetterPaper(), "letter.pdf")
                .page_size.find("(letter)"),
            std::string::npos);
}

TEST_F(PdfRendererTest, ASinkThatRefusesEndsTheDrawingWithAReason) {
  int error = 0;
  Printout printout(GeometryFor(A4Paper()).rows, error);
  ASSERT_EQ(printout.Append("one line\r\n"), 0);
  printout.Finish();
  int calls = 0;
  const std::string failure =
      RenderPdf(printout, A4Paper(), *font_, "t", [&](std::string_view) {
        ++calls;
        return false;
      });
  EXPECT_EQ(failure, "its pages could not be sent");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace talno::testing
