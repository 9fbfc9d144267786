// The bytes that bring the terminal up to date with the 80x25 screen, made
// from the terminal description's own strings: the terminal's own scroll
// where the screen has scrolled, each changed row from its first to its last
// changed cell, a colour or attribute sequence only where the look changes
// (each worked out once and kept), the cursor last.
#ifndef TALNO_PLATFORM_TERMINAL_SCREEN_PAINTER_H_
#define TALNO_PLATFORM_TERMINAL_SCREEN_PAINTER_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/colour_forms.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/screen_model.h"

namespace talno {

// What the painter needs of a terminal description: its strings (empty
// where it has none, as terminfo names them), two flags and its size.
struct TerminalStrings {
  std::string cup;    // cursor to row, column (from 0)
  std::string clear;  // clear the screen, cursor home
  std::string sgr;    // the nine attributes at once
  std::string sgr0;   // no attributes
  std::string bold, rev, smacs, rmacs;
  std::string setaf, setab;           // ANSI colour numbers
  std::string setf, setb;             // the older colour numbers
  std::string op;                     // the terminal's own colours
  std::string rmam, smam;             // automatic margins off and on
  std::string ind;                    // scroll up one row (at the bottom row)
  std::string csr;                    // the rows that scroll
  bool am = false;                    // writing the last column wraps
  bool xenl = false;                  // ... but only at the next character
  int height = ScreenModel::kRows;    // the terminal's rows
  int width = ScreenModel::kColumns;  // and columns
};

// `capability` without its padding delays ("$<5>", "$<2*/>"): a terminal
// on a pseudo-terminal or a serial line with flow control needs none.
std::string WithoutPadding(std::string_view capability);

class ScreenPainter {
 public:
  // `glyphs` by CP437 byte; `utf8`: the locale's character set is UTF-8
  // (else the locale's own multibyte forms are written).
  ScreenPainter(TerminalStrings strings, ColourSetting colours,
                std::vector<Glyph> glyphs, bool utf8);

  // The bytes that change a terminal that shows `shown` into one that
  // shows `screen`, its cursor included; nothing when it shows it already.
  // Without `shown` (the terminal shows something else) the screen is
  // cleared first and every cell is written. `screen_background` is the
  // background most of the screen has (for the reverse-video rule without
  // colours).
  std::string Paint(const ScreenModel& screen, const ScreenModel* shown,
                    int screen_background);
  // The terminal's own colours and no attributes, as a terminal is given
  // back.
  std::string Plain();
  void SetSize(int height, int width);

 private:
  // Colour pairs as ColourCell gives them: 0 and up to sixteen by eight.
  static constexpr int kPairs = 1 + 16 * 8;
  // The look of a cell: attribute bits (A_BOLD, A_REVERSE, A_ALTCHARSET)
  // and its colour pair.
  struct Look {
    unsigned attrs = 0;
    int pair = 0;
    bool operator==(const Look&) const = default;
  };
  void Move(int row, int column, std::string& out) const;
  // Brings the pen from pen_ to `look`.
  void Pen(const Look& look, std::string& out);
  const std::string& AttributeString(unsigned attrs);
  // The sequence that sets the foreground (`which` 0) or background (1) of
  // `pair`; for pair 0 the terminal's own colours.
  const std::string& ColourString(int which, int pair);
  void PutCell(const Cell& cell, int screen_background, bool last_cell,
               std::string& out);
  // Whether row `row` of `screen` looks different from `shown`, and the
  // stretch from its first to its last changed column (`first` and `last`
  // start as the whole row).
  // `scrolled`: the terminal has scrolled that many rows since it showed
  // `shown`, so row `row` now shows its row `row` + `scrolled`.
  static bool Changed(const ScreenModel& screen, const ScreenModel& shown,
                      int row, int scrolled, int& first, int& last);
  // Scrolls the terminal's screen up as far as `screen` has scrolled since
  // `shown` where that leaves less to write; the rows scrolled (0: none).
  int Scroll(const ScreenModel& screen, const ScreenModel& shown,
             std::string& out);
  // Columns `first` to `last` of row `row`, cursor addressing first.
  void PaintRow(const ScreenModel& screen, int row, int first, int last,
                int screen_background, std::string& out);

  TerminalStrings strings_;
  ColourSetting colours_;
  std::vector<Glyph> glyphs_;
  std::array<std::string, 256> glyph_bytes_;
  bool pen_known_ = false;
  Look pen_;
  std::array<std::string, 8> attribute_strings_;
  std::array<bool, 8> attribute_made_{};
  // The cell last written in this paint and its bytes, which the next
  // cell repeats when it is the same.
  Cell repeated_;
  const std::string* repeat_ = nullptr;
  std::array<std::string, kPairs> colour_strings_[2];
  std::array<bool, kPairs> colour_made_[2]{};
};

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_SCREEN_PAINTER_H_
