#include "platform/printer/page_layout.h"

#include <cmath>

namespace talno {
namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// About 2 cm of white on every side of the text.
constexpr double kMargin = 20.0 * kPointsPerMillimetre;
// The font's advance is 1233/2048 of its size: 10 points give 80 columns
// of 481.6 points, which leave 2 cm on each side of A4.
constexpr double kFontAdvance = 1233.0 / 2048.0;
constexpr double kFontSize = 10.0;
constexpr double kRowHeight = 12.0;
// The baseline of a row below its top: the font's ascent at 10 points.
constexpr double kAscent = 9.3;
// The page number's baseline, 1.5 cm above the bottom edge.
constexpr double kFootFromBottom = 15.0 * kPointsPerMillimetre;

bool IsBlank(char c) { return c == ' '; }

}  // namespace

Paper A4Paper() { return {"A4", 595.28, 841.89}; }
Paper LetterPaper() { return {"Letter", 612.0, 792.0}; }

Paper PaperForMillimetres(double width, double height) {
  const bool letter =
      std::abs(width - 215.9) < 2.0 && std::abs(height - 279.4) < 2.0;
  return letter ? LetterPaper() : A4Paper();
}

PageGeometry GeometryFor(const Paper& paper) {
  PageGeometry geometry{};
  geometry.font_size = kFontSize;
  geometry.column_width = kFontAdvance * kFontSize;
  geometry.row_height = kRowHeight;
  geometry.left = (paper.width - kPaperColumns * geometry.column_width) / 2;
  geometry.first_base = kMargin + kAscent;
  geometry.foot_base = paper.height - kFootFromBottom;
  // The rows between the top and bottom margins, less one for the space
  // above the page number.
  geometry.rows =
      static_cast<int>((paper.height - 2 * kMargin) / kRowHeight) - 1;
  return geometry;
}

int HangingIndent(std::string_view line, int columns) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  const size_t leading = at;
  // A label: a number (perhaps negative) or one letter, then a comma.
  size_t label = at;
  if (label < line.size() && line[label] == '-') ++label;
  const size_t digits_from = label;
  while (label < line.size() && line[label] >= '0' && line[label] <= '9') {
    ++label;
  }
  bool labelled = label > digits_from;
  if (!labelled && at < line.size() && line[at] >= 'a' && line[at] <= 'z') {
    label = at + 1;
    labelled = true;
  }
  size_t indent = leading;
  if (labelled && label < line.size() && line[label] == ',') {
    indent = label + 1;
    while (indent < line.size() && IsBlank(line[indent])) ++indent;
  }
  const auto most = static_cast<size_t>(columns / 2);
  return static_cast<int>(indent > most ? most : indent);
}

std::vector<PaperRow> WrapLine(std::string_view line, int columns) {
  const auto width = static_cast<size_t>(columns);
  if (line.size() <= width) return {{0, line.size(), 0}};
  const int indent = HangingIndent(line, columns);
  std::vector<PaperRow> rows;
  size_t at = 0;
  int column = 0;
  // The first row may not break inside its label and the blanks after it.
  auto keep = static_cast<size_t>(indent);
  while (line.size() - at > width - static_cast<size_t>(column)) {
    const size_t room = width - static_cast<size_t>(column);
    size_t end = at + room;  // the row is [at, end) unless a blank is found
    size_t next = end;
    if (!IsBlank(line[end])) {
      size_t blank = end;
      while (blank > at + keep && !IsBlank(line[blank - 1])) --blank;
      if (blank > at + keep) {
        end = blank - 1;
        next = blank;
      }
    }
    while (end > at + keep && IsBlank(line[end - 1])) --end;
    while (next < line.size() && IsBlank(line[next])) ++next;
    rows.push_back({at, end - at, column});
    at = next;
    column = indent;
    keep = 0;
  }
  if (at < line.size() || rows.empty()) {
    rows.push_back({at, line.size() - at, column});
  }
  return rows;
}

PageLayout::PageLayout(int rows_per_page)
    : rows_per_page_(rows_per_page < 1 ? 1 : rows_per_page) {}

void PageLayout::NewPage(uint64_t offset, int row) {
  later_pages_.push_back({offset, row});
  used_ = 0;
}

void PageLayout::Flow(const Pending& line) {
  if (used_ > 0 && used_ + line.rows > rows_per_page_ &&
      line.rows <= rows_per_page_) {
    NewPage(line.offset, 0);
  }
  int row = 0;
  // Only a line longer than a whole page breaks between its rows, where it
  // stands.
  while (line.rows - row > rows_per_page_ - used_) {
    row += rows_per_page_ - used_;
    NewPage(line.offset, row);
  }
  used_ += line.rows - row;
}

void PageLayout::AddLine(uint64_t offset, int rows, bool blank) {
  const Pending line{offset, rows, blank};
  if (flowing_) {
    Flow(line);
    return;
  }
  pending_.push_back(line);
  pending_rows_ += rows;
  if (pending_rows_ <= rows_per_page_) return;
  // Longer than a page: it starts a page and runs on from there as it comes.
  if (used_ > 0) NewPage(pending_.front().offset, 0);
  for (const Pending& held : pending_) Flow(held);
  pending_.clear();
  pending_rows_ = 0;
  flowing_ = true;
}

void PageLayout::EndBlock() {
  flowing_ = false;
  if (pending_.empty()) return;
  int visible = 0;
  int rows = 0;
  for (const Pending& line : pending_) {
    rows += line.rows;
    if (!line.blank) visible = rows;
  }
  if (used_ > 0 && used_ + visible > rows_per_page_) {
    NewPage(pending_.front().offset, 0);
  }
  used_ += rows;
  pending_.clear();
  pending_rows_ = 0;
}

}  // namespace talno
