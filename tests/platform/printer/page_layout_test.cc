// Lines on paper: long lines wrapped at a blank under their text, and the
// page breaks that keep a block (a question with its choices, a listing
// entry) on one page.
#include "platform/printer/page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talno::testing {
namespace {

// The rows of `line` as text, each after as many blanks as its column.
std::vector<std::string> Rows(const std::string& line) {
  std::vector<std::string> rows;
  for (const PaperRow& row : WrapLine(line)) {
    rows.push_back(std::string(static_cast<size_t>(row.column), ' ') +
                   line.substr(row.begin, row.length));
  }
  return rows;
}

std::string Repeat(const std::string& word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i == 0 ? "" : " ") + word;
  return text;
}

TEST(WrapLineTest, ALineOfEightyColumnsIsOneRowAsItIs) {
  const std::string line = "7," + std::string(77, 'x') + " ";
  ASSERT_EQ(line.size(), 80u);
  EXPECT_EQ(Rows(line), std::vector<std::string>{line});
  EXPECT_EQ(Rows(""), std::vector<std::string>{""});
}

TEST(WrapLineTest, ALongQuestionBreaksAtABlankAndGoesOnUnderItsText) {
  // A question of 126 characters, as typed, printed as "12, " and the text.
  const std::string text = Repeat("abcdefgh", 14);
  ASSERT_EQ(text.size(), 125u);
  const std::string line = "12, " + text;
  const std::vector<std::string> rows = Rows(line);
  ASSERT_EQ(rows.size(), 2u);
  // Eight words and a ninth that would end in column 81 go to the next row.
  EXPECT_EQ(rows[0], "12, " + Repeat("abcdefgh", 8));
  EXPECT_EQ(rows[1], "    " + Repeat("abcdefgh", 6));
  for (const std::string& row : rows) EXPECT_LE(row.size(), 80u);
}

TEST(WrapLineTest, TheIndentFollowsTheLabelOfTheLine) {
  struct Case {
    std::string prefix;
    size_t indent;
  };
  const std::vector<Case> cases = {
      {"3, ", 3},       // a test question
      {"-12, ", 5},     // a negative number in the test
      {"c,", 2},        // a choice
      {"32767, ", 7},   // a listing entry
      {"   ", 3},       // no label: under the first character
      {"Heading ", 0},  // a word is no label
  };
  for (const Case& c : cases) {
    const std::string line = c.prefix + Repeat("word", 30);
    const std::vector<std::string> rows = Rows(line);
    ASSERT_GE(rows.size(), 2u) << c.prefix;
    EXPECT_EQ(rows[1].find_first_not_of(' '), c.indent) << c.prefix;
  }
}

TEST(WrapLineTest, AWordLongerThanARowIsCutAndTheBlanksAtABreakLeftOut) {
  const std::string line = "1, " + std::string(150, 'w') + "    end";
  const std::vector<std::string> rows = Rows(line);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "1, " + std::string(77, 'w'));
  EXPECT_EQ(rows[1], "   " + std::string(73, 'w'));
  EXPECT_EQ(rows[2], "   end");
}

TEST(WrapLineTest, NoByteIsLostOrRepeated) {
  // Every non-blank byte of the line is in exactly one row, in order.
  const std::string line =
      "5, " + Repeat("a-b", 20) + " " + std::string(100, 'q') + " tail ,x";
  std::string kept;
  for (const PaperRow& row : WrapLine(line)) {
    kept += line.substr(row.begin, row.length);
    EXPECT_LE(static_cast<size_t>(row.column) + row.length, 80u);
  }
  std::string wanted;
  for (char c : line) {
    if (c != ' ') wanted += c;
  }
  std::string kept_letters;
  for (char c : kept) {
    if (c != ' ') kept_letters += c;
  }
  EXPECT_EQ(kept_letters, wanted);
}

// A page of 10 rows; the lines are numbered by their offsets 0, 1, 2, ...
class PageLayoutTest : public ::testing::Test {
 protected:
  PageLayout layout_{10};
  uint64_t next_ = 0;

  uint64_t Add(int rows = 1, bool blank = false) {
    layout_.AddLine(next_, rows, blank);
    return next_++;
  }
  // A block of `lines` one-row lines, the last `trailing_blanks` blank.
  uint64_t Block(int lines, int trailing_blanks = 0) {
    const uint64_t first = next_;
    for (int i = 0; i < lines; ++i) Add(1, i >= lines - trailing_blanks);
    layout_.EndBlock();
    return first;
  }
};

TEST_F(PageLayoutTest, ABlockThatDoesNotFitWhatIsLeftStartsTheNextPage) {
  Block(4);
  Block(4);
  const uint64_t third = Block(4);  // rows 9 to 12 would pass the foot
  Block(4);
  EXPECT_EQ(layout_.page_count(), 2);
  EXPECT_EQ(layout_.later_pages(), (std::vector<PageStart>{{third, 0}}));
}

TEST_F(PageLayoutTest, TrailingBlankLinesMayFallBelowTheFoot) {
  Block(4, 1);
  Block(4, 1);
  // Its two printed rows fit in rows 9 and 10; its blank row would be 11.
  Block(3, 1);
  const uint64_t fourth = Block(2);
  EXPECT_EQ(layout_.later_pages(), (std::vector<PageStart>{{fourth, 0}}));
}

TEST_F(PageLayoutTest, AWrappedLineCountsAllItsRows) {
  Block(7);
  const uint64_t first = next_;
  Add(3);  // a question wrapped over three rows
  Add(1);
  layout_.EndBlock();
  EXPECT_EQ(layout_.later_pages(), (std::vector<PageStart>{{first, 0}}));
}

TEST_F(PageLayoutTest, ABlockLongerThanAPageStartsAPageAndRunsOn) {
  Block(3);
  const uint64_t long_block = Block(25);
  Block(2);
  EXPECT_EQ(layout_.later_pages(),
            (std::vector<PageStart>{
                {long_block, 0}, {long_block + 10, 0}, {long_block + 20, 0}}));
  // The block's last five rows leave room for the next one.
  EXPECT_EQ(layout_.page_count(), 4);
}

TEST_F(PageLayoutTest, ALongBlockMovesAWrappedLineWholeAndCutsOnlyAHugeOne) {
  for (int i = 0; i < 9; ++i) Add();
  const uint64_t wrapped = Add(2);  // rows 10 and 11: both go over
  const uint64_t huge = Add(25);    // longer than a page
  layout_.EndBlock();
  EXPECT_EQ(layout_.later_pages(),
            (std::vector<PageStart>{{wrapped, 0}, {huge, 8}, {huge, 18}}));
}

TEST(PaperTest, TheTextStandsInEightyColumnsWithMarginsOfAboutTwoCentimetres) {
  for (const Paper& paper : {A4Paper(), LetterPaper()}) {
    const PageGeometry page = GeometryFor(paper);
    const double right = paper.width - page.left - 80 * page.column_width;
    const double two_cm = 72 / 2.54 * 2;
    EXPECT_NEAR(page.left, right, 0.01) << paper.name;
    EXPECT_GE(page.left, two_cm - 1) << paper.name;
    EXPECT_LE(page.left, two_cm + 10) << paper.name;
    // The last row stands above the page number, which stands above the
    // bottom edge by more than a centimetre.
    const double last_base =
        page.first_base + (page.rows - 1) * page.row_height;
    EXPECT_LT(last_base + page.row_height, page.foot_base) << paper.name;
    EXPECT_GT(paper.height - page.foot_base, 72 / 2.54) << paper.name;
  }
  EXPECT_STREQ(PaperForMillimetres(216, 279).name, "Letter");
  EXPECT_STREQ(PaperForMillimetres(210, 297).name, "A4");
  EXPECT_STREQ(PaperForMillimetres(0, 0).name, "A4");
}

}  // namespace
}  // namespace talno::testing
