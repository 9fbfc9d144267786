// How printed lines are put on pages: 80 columns, a long line wrapped at a
// blank and continued under its text, and blocks (a question with its
// choices, a heading, a listing entry) kept on one page. Pure arithmetic:
// the pictures are drawn by the PDF renderer.
#ifndef TALNO_PLATFORM_PRINTER_PAGE_LAYOUT_H_
#define TALNO_PLATFORM_PRINTER_PAGE_LAYOUT_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace talno {

// The width of a printed line, as on the 80-column printer.
constexpr int kPaperColumns = 80;

// A sheet, in points (72 to the inch).
struct Paper {
  const char* name;
  double width;
  double height;
};
Paper A4Paper();
Paper LetterPaper();
// Letter for a size of about 216 x 279 mm, A4 for anything else.
Paper PaperForMillimetres(double width, double height);

// Where text stands on a sheet: 80 columns of a fixed pitch centred across
// it, rows from a top margin down to room for the page number at the foot.
struct PageGeometry {
  double font_size;     // points
  double column_width;  // the font's advance
  double row_height;
  double left;        // the left edge of column 1
  double first_base;  // the baseline of row 1
  double foot_base;   // the baseline of "page N of M"
  int rows;           // rows on a page
};
PageGeometry GeometryFor(const Paper& paper);

// One row of a line on paper: `length` bytes of the line from `begin`,
// drawn from column `column` (0-based).
struct PaperRow {
  size_t begin;
  size_t length;
  int column;
};

// The column under which a wrapped line goes on: after a label such as
// "12, ", "a," or "-3, " and the blanks that follow it, or after the
// leading blanks of a line without one. At most half the width.
int HangingIndent(std::string_view line, int columns = kPaperColumns);

// The rows of one printed line (code page 437, one byte a column, no line
// end). A line of at most `columns` bytes is one row as it is. A longer one
// breaks at the last blank that lets a row fit, the blanks at the break
// left out; only a word longer than a row is cut. Rows after the first
// start at the hanging indent. An empty line is one empty row.
std::vector<PaperRow> WrapLine(std::string_view line,
                               int columns = kPaperColumns);

// Where a page begins: the line (its byte offset in the printout) and the
// row of that line that stands at the top.
struct PageStart {
  uint64_t line_offset;
  int row;
  bool operator==(const PageStart&) const = default;
};

// Decides the page breaks of one printout as its lines come in, holding
// only the lines of the block in hand (their offsets and sizes, not their
// text). A block that fits on a page but not on what is left of it starts
// the next page; its trailing blank lines do not count, since a blank row
// below the last one of a page shows nothing. A block longer than a page
// starts a page of its own and runs on over the next ones, moving a line
// whole to the next page where it can.
class PageLayout {
 public:
  explicit PageLayout(int rows_per_page);

  void AddLine(uint64_t offset, int rows, bool blank);
  // The block in hand is complete.
  void EndBlock();

  // The pages after the first, in order (the first begins with the first
  // line). Complete once the last block has ended.
  const std::vector<PageStart>& later_pages() const { return later_pages_; }
  int page_count() const { return 1 + static_cast<int>(later_pages_.size()); }
  int rows_per_page() const { return rows_per_page_; }

 private:
  struct Pending {
    uint64_t offset;
    int rows;
    bool blank;
  };
  void NewPage(uint64_t offset, int row);
  // Puts a line of a block that is longer than a page where it goes.
  void Flow(const Pending& line);

  int rows_per_page_;
  int used_ = 0;  // rows of the current page taken (may pass the foot by
                  // trailing blank rows)
  bool flowing_ = false;
  int pending_rows_ = 0;
  std::vector<Pending> pending_;
  std::vector<PageStart> later_pages_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_PRINTER_PAGE_LAYOUT_H_
