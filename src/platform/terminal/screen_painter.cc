#include "platform/terminal/screen_painter.h"

#include <curses.h>
#include <term.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <utility>

#include "platform/cp437.h"

namespace talno {
namespace {

// The attributes a look can have, as three bits of a small index.
constexpr unsigned kLookAttrs[3] = {A_BOLD, A_REVERSE, A_ALTCHARSET};

unsigned AttrIndex(unsigned attrs) {
  unsigned index = 0;
  for (unsigned bit = 0; bit < 3; ++bit) {
    if ((attrs & kLookAttrs[bit]) != 0) index |= 1U << bit;
  }
  return index;
}

// Whether two cells look the same: a blank's text colour shows only as the
// colour of the cursor standing on it.
bool LookAlike(const Cell& a, const Cell& b, bool under_cursor) {
  if (a == b) return true;
  auto blank = [](const Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
  return !under_cursor && blank(a) && blank(b) && a.background == b.background;
}

// `capability` with its parameters, or nothing when the terminal has none.
std::string Parameterised(const std::string& capability, long p1, long p2 = 0) {
  if (capability.empty()) return "";
  const char* text = tiparm(capability.c_str(), p1, p2);
  return text != nullptr ? text : "";
}

// Cursor addressing as ANSI terminals have it.
constexpr std::string_view kAnsiCup = "\x1b[%i%p1%d;%p2%dH";

// The older setf and setb number colours blue first: ANSI 1 (red) is their
// 4, ANSI 3 (yellow) their 6, and the other way round.
int OlderColourNumber(int ansi) {
  static constexpr int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwap[ansi & 7] + (ansi & 8);
}

}  // namespace

std::string WithoutPadding(std::string_view capability) {
  std::string text;
  text.reserve(capability.size());
  size_t at = 0;
  while (at < capability.size()) {
    if (capability.compare(at, 2, "$<") == 0) {
      // A delay is digits, a point, '*' and '/' closed by '>'.
      size_t end = at + 2;
      while (end < capability.size() &&
             std::strchr("0123456789.*/", capability[end]) != nullptr) {
        ++end;
      }
      if (end < capability.size() && capability[end] == '>') {
        at = end + 1;
        continue;
      }
    }
    text += capability[at++];
  }
  return text;
}

ScreenPainter::ScreenPainter(TerminalStrings strings, ColourSetting colours,
                             std::vector<Glyph> glyphs, bool utf8)
    : strings_(std::move(strings)),
      colours_(colours),
      glyphs_(std::move(glyphs)) {
  for (int byte = 0; byte < 256 && byte < static_cast<int>(glyphs_.size());
       ++byte) {
    const Glyph& glyph = glyphs_[byte];
    std::string& bytes = glyph_bytes_[byte];
    if ((glyph.attrs & A_ALTCHARSET) != 0 || glyph.ch < 128) {
      // A line-drawing character is the byte the terminal's set knows.
      bytes.assign(1, static_cast<char>(glyph.ch));
    } else if (utf8) {
      AppendUtf8(static_cast<char32_t>(glyph.ch), bytes);
    } else {
      char multibyte[MB_LEN_MAX];
      std::mbstate_t state{};
      const size_t length = std::wcrtomb(multibyte, glyph.ch, &state);
      bytes = length == static_cast<size_t>(-1)
                  ? std::string("?")
                  : std::string(multibyte, length);
    }
  }
}

void ScreenPainter::SetSize(int height, int width) {
  strings_.height = height;
  strings_.width = width;
}

void ScreenPainter::Move(int row, int column, std::string& out) const {
  if (strings_.cup == kAnsiCup) {
    // The usual form, without the cost of working through its string.
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
    return;
  }
  out += Parameterised(strings_.cup, row - 1, column - 1);
}

const std::string& ScreenPainter::AttributeString(unsigned attrs) {
  const unsigned index = AttrIndex(attrs);
  std::string& text = attribute_strings_[index];
  if (attribute_made_[index]) return text;
  attribute_made_[index] = true;
  const bool bold = (index & 1) != 0;
  const bool reverse = (index & 2) != 0;
  const bool line_drawing = (index & 4) != 0;
  if (!strings_.sgr.empty()) {
    const char* made =
        tiparm(strings_.sgr.c_str(), 0L, 0L, reverse ? 1L : 0L, 0L, 0L,
               bold ? 1L : 0L, 0L, 0L, line_drawing ? 1L : 0L);
    if (made != nullptr) text = made;
    return text;
  }
  text = strings_.sgr0;
  if (bold) text += strings_.bold;
  if (reverse) text += strings_.rev;
  if (line_drawing) text += strings_.smacs;
  return text;
}

const std::string& ScreenPainter::ColourString(int which, int pair) {
  std::string& text = colour_strings_[which][pair];
  if (colour_made_[which][pair]) return text;
  colour_made_[which][pair] = true;
  const PairColour colour = PairColours(colours_, pair);
  const int number = which == 0 ? colour.foreground : colour.background;
  if (number < 0) {
    text = strings_.op;
    return text;
  }
  const std::string& ansi = which == 0 ? strings_.setaf : strings_.setab;
  if (!ansi.empty()) {
    text = Parameterised(ansi, number);
  } else {
    text = Parameterised(which == 0 ? strings_.setf : strings_.setb,
                         OlderColourNumber(number));
  }
  return text;
}

void ScreenPainter::Pen(const Look& look, std::string& out) {
  if (pen_known_ && look == pen_) return;
  const bool coloured = colours_.form != ColourForm::kNone;
  if (!pen_known_ || AttrIndex(look.attrs) != AttrIndex(pen_.attrs)) {
    // Without sgr, leaving the line-drawing set takes its own sequence.
    if (strings_.sgr.empty() && (look.attrs & A_ALTCHARSET) == 0 &&
        (!pen_known_ || (pen_.attrs & A_ALTCHARSET) != 0)) {
      out += strings_.rmacs;
    }
    // Setting attributes may reset the colours too: both follow.
    out += AttributeString(look.attrs);
    if (coloured) {
      if (look.pair == 0) {
        out += ColourString(0, 0);
      } else {
        out += ColourString(0, look.pair);
        out += ColourString(1, look.pair);
      }
    }
  } else if (coloured) {
    const PairColour was = PairColours(colours_, pen_.pair);
    const PairColour now = PairColours(colours_, look.pair);
    if (look.pair == 0) {
      out += ColourString(0, 0);
    } else if (pen_.pair == 0) {
      out += ColourString(0, look.pair);
      out += ColourString(1, look.pair);
    } else {
      if (now.foreground != was.foreground) out += ColourString(0, look.pair);
      if (now.background != was.background) out += ColourString(1, look.pair);
    }
  }
  pen_ = look;
  pen_known_ = true;
}

void ScreenPainter::PutCell(const Cell& cell, int screen_background,
                            bool last_cell, std::string& out) {
  if (repeat_ != nullptr && cell == repeated_ && !last_cell) {
    // The same as the cell before: the pen is right already.
    out += *repeat_;
    return;
  }
  const Glyph& glyph = glyphs_[cell.ch];
  wchar_t ch = glyph.ch;
  unsigned attrs = glyph.attrs;
  Look look;
  look.pair = ColourCell(colours_, cell.foreground & 15, cell.background & 7,
                         screen_background, ch, attrs);
  look.attrs = attrs;
  Pen(look, out);
  static const std::string kBlank = " ";
  const std::string& bytes = ch == glyph.ch ? glyph_bytes_[cell.ch] : kBlank;
  repeated_ = cell;
  repeat_ = &bytes;
  // The terminal's last cell is written without the wrap that would scroll
  // the screen: with the margins off, or where the wrap waits for the next
  // character; else it stays as it is.
  const bool wraps = last_cell && strings_.am;
  const bool margins_off =
      wraps && !strings_.rmam.empty() && !strings_.smam.empty();
  if (wraps && !margins_off && !strings_.xenl) return;
  if (margins_off) out += strings_.rmam;
  out += bytes;
  if (margins_off) out += strings_.smam;
}

std::string ScreenPainter::Paint(const ScreenModel& screen,
                                 const ScreenModel* shown,
                                 int screen_background) {
  std::string out;
  out.reserve(4096);
  repeat_ = nullptr;
  if (shown == nullptr) {
    // Plain first, so that the cleared screen has the terminal's colours.
    pen_known_ = false;
    Pen(Look{}, out);
    out += strings_.clear;
  }
  bool changed = shown == nullptr ||
                 screen.cursor_column() != shown->cursor_column() ||
                 screen.cursor_row() != shown->cursor_row();
  const int scrolled = shown != nullptr ? Scroll(screen, *shown, out) : 0;
  changed = changed || scrolled > 0;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    int first = 1;
    int last = ScreenModel::kColumns;
    // Rows that a scroll brought in are written whole.
    if (shown != nullptr && row <= ScreenModel::kRows - scrolled &&
        !Changed(screen, *shown, row, scrolled, first, last)) {
      continue;
    }
    changed = true;
    PaintRow(screen, row, first, last, screen_background, out);
  }
  if (changed) Move(screen.cursor_row(), screen.cursor_column(), out);
  return out;
}

bool ScreenPainter::Changed(const ScreenModel& screen, const ScreenModel& shown,
                            int row, int scrolled, int& first, int& last) {
  auto same = [&](int column) {
    return LookAlike(
        screen.At(column, row), shown.At(column, row + scrolled),
        row == screen.cursor_row() && column == screen.cursor_column());
  };
  while (first <= last && same(first)) ++first;
  if (first > last) return false;
  while (same(last)) --last;
  return true;
}

int ScreenPainter::Scroll(const ScreenModel& screen, const ScreenModel& shown,
                          std::string& out) {
  const uint64_t rows = screen.scroll_count() - shown.scroll_count();
  if (screen.scroll_count() < shown.scroll_count() || rows == 0 ||
      rows >= ScreenModel::kRows || strings_.ind.empty()) {
    return 0;
  }
  const auto scrolled = static_cast<int>(rows);
  // A terminal taller than the screen scrolls only the screen's rows.
  const bool region = strings_.height > ScreenModel::kRows;
  if (region && strings_.csr.empty()) return 0;
  // Worth it only when more rows stay the same scrolled than in place.
  int same_scrolled = 0;
  int same_in_place = 0;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    int first = 1;
    int last = ScreenModel::kColumns;
    if (row <= ScreenModel::kRows - scrolled &&
        !Changed(screen, shown, row, scrolled, first, last)) {
      ++same_scrolled;
    }
    first = 1;
    last = ScreenModel::kColumns;
    if (!Changed(screen, shown, row, 0, first, last)) ++same_in_place;
  }
  if (same_scrolled <= same_in_place) return 0;
  if (region) out += Parameterised(strings_.csr, 0, ScreenModel::kRows - 1);
  Move(ScreenModel::kRows, 1, out);
  for (int k = 0; k < scrolled; ++k) out += strings_.ind;
  if (region) out += Parameterised(strings_.csr, 0, strings_.height - 1);
  return scrolled;
}

void ScreenPainter::PaintRow(const ScreenModel& screen, int row, int first,
                             int last, int screen_background,
                             std::string& out) {
  Move(row, first, out);
  // The terminal's last cell is never part of a run: it is written alone.
  const bool fills_terminal = strings_.height == ScreenModel::kRows &&
                              strings_.width == ScreenModel::kColumns;
  const int run_end = fills_terminal && row == ScreenModel::kRows &&
                              last == ScreenModel::kColumns
                          ? last - 1
                          : last;
  int column = first;
  while (column <= last) {
    const Cell& cell = screen.At(column, row);
    PutCell(cell, screen_background, column > run_end, out);
    ++column;
    // The cells after it that are the same take the same bytes.
    int same = 0;
    while (column + same <= run_end && screen.At(column + same, row) == cell) {
      ++same;
    }
    if (same == 0) continue;
    if (repeat_->size() == 1) {
      out.append(static_cast<size_t>(same), repeat_->front());
    } else {
      for (int k = 0; k < same; ++k) out += *repeat_;
    }
    column += same;
  }
}

std::string ScreenPainter::Plain() {
  std::string out;
  pen_known_ = false;
  Pen(Look{}, out);
  pen_known_ = false;  // what the terminal does next is not ours
  return out;
}

}  // namespace talno
