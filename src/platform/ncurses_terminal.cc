#include "platform/ncurses_terminal.h"

#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/cp437.h"
#include "platform/end_request.h"
#include "platform/io_status.h"
#include "platform/signals.h"

namespace talno {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPollMilliseconds = 50;  // how often a wait looks at signals
constexpr int kEscapeDelay = 25;       // how long Esc waits for a sequence
constexpr char kNotice[] =
    "TALNO needs a terminal of at least 80 columns and 25 rows.";

// DOS colour numbers 0 to 7 against the terminal's ANSI colours.
constexpr short kDosToAnsi[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                 COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                 COLOR_YELLOW, COLOR_WHITE};

// The line-drawing character closest in shape to a CP437 box or block
// character, for terminals whose locale cannot show the real one.
const cchar_t* LineDrawingFor(uint8_t byte) {
  // By the VT100 letter of the line-drawing character.
  static constexpr struct {
    char letter;
    const char* bytes;
  } kShapes[] = {
      {'x', "\xB3\xBA"},              // │ ║
      {'q', "\xC4\xCD"},              // ─ ═
      {'u', "\xB4\xB5\xB6\xB9"},      // ┤ ╡ ╢ ╣
      {'t', "\xC3\xC6\xC7\xCC"},      // ├ ╞ ╟ ╠
      {'w', "\xC2\xCB\xD1\xD2"},      // ┬ ╦ ╤ ╥
      {'v', "\xC1\xCA\xCF\xD0"},      // ┴ ╩ ╧ ╨
      {'n', "\xC5\xCE\xD7\xD8"},      // ┼ ╬ ╫ ╪
      {'k', "\xBF\xB7\xB8\xBB"},      // ┐ ╖ ╕ ╗
      {'j', "\xD9\xBC\xBD\xBE"},      // ┘ ╝ ╜ ╛
      {'l', "\xDA\xC9\xD5\xD6"},      // ┌ ╔ ╒ ╓
      {'m', "\xC0\xC8\xD3\xD4"},      // └ ╚ ╙ ╘
      {'a', "\xB0\xB1\xB2"},          // ░ ▒ ▓
      {'0', "\xDB\xDC\xDD\xDE\xDF"},  // █ ▄ ▌ ▐ ▀
  };
  if (byte == 0) return nullptr;
  for (const auto& shape : kShapes) {
    if (std::strchr(shape.bytes, byte) != nullptr) {
      return NCURSES_WACS(shape.letter);
    }
  }
  return nullptr;
}

// Whether the locale can write the character as one column.
bool Showable(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const auto wide = static_cast<wchar_t>(ch);
  return std::wcrtomb(bytes, wide, &state) != static_cast<size_t>(-1) &&
         ::wcwidth(wide) == 1;
}

std::vector<uint8_t> Extended(int scan_code) {
  return {0, static_cast<uint8_t>(scan_code)};
}

}  // namespace

std::vector<uint8_t> DosKeyCodes(int result, unsigned ch) {
  if (result == KEY_CODE_YES) {
    switch (ch) {
      case KEY_BACKSPACE:
        return {8};
      case KEY_ENTER:
        return {13};
      case KEY_BTAB:
        return Extended(15);
      case KEY_HOME:
      case KEY_A1:
        return Extended(71);
      case KEY_UP:
        return Extended(72);
      case KEY_PPAGE:
      case KEY_A3:
        return Extended(73);
      case KEY_LEFT:
        return Extended(75);
      case KEY_B2:
        return Extended(76);
      case KEY_RIGHT:
        return Extended(77);
      case KEY_END:
      case KEY_C1:
        return Extended(79);
      case KEY_DOWN:
        return Extended(80);
      case KEY_NPAGE:
      case KEY_C3:
        return Extended(81);
      case KEY_IC:
        return Extended(82);
      case KEY_DC:
        return Extended(83);
      case KEY_F(11):
        return Extended(133);
      case KEY_F(12):
        return Extended(134);
      default:
        break;
    }
    if (ch >= static_cast<unsigned>(KEY_F(1)) &&
        ch <= static_cast<unsigned>(KEY_F(10))) {
      return Extended(58 + static_cast<int>(ch - KEY_F0));  // F1 is 59
    }
    return {};  // a key DOS had no code for
  }
  if (result != OK) return {};
  if (ch == 127 || ch == 8) return {8};  // Backspace, as DEL or ^H
  if (ch == 0) return Extended(3);       // Ctrl-@
  if (ch < 32) return {static_cast<uint8_t>(ch)};
  const int byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (byte < 0) return {};  // nothing in code page 437 for it
  return {static_cast<uint8_t>(byte)};
}

std::vector<uint8_t> DosAltKeyCodes(unsigned ch) {
  // Scan codes of the letter keys, row by row of the keyboard.
  static constexpr struct {
    const char* keys;
    int first_scan_code;
  } kRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  if (ch >= '1' && ch <= '9') return Extended(120 + static_cast<int>(ch - '1'));
  if (ch == '0') return Extended(129);
  if (ch >= 128 || std::isalpha(static_cast<int>(ch)) == 0) return {};
  const char letter = static_cast<char>(std::tolower(static_cast<int>(ch)));
  for (const auto& row : kRows) {
    const char* at = std::strchr(row.keys, letter);
    if (at != nullptr) {
      return Extended(row.first_scan_code + static_cast<int>(at - row.keys));
    }
  }
  return {};
}

NcursesTerminal::NcursesTerminal(FILE* in, FILE* out, const char* term_type)
    : out_(out) {
  // Before newterm, so that ncurses leaves these signals to us.
  InstallSignalHandlers();
  termios shell_modes{};
  const bool have_modes = ::tcgetattr(fileno(out), &shell_modes) == 0;
  screen_ = newterm(term_type, out, in);
  if (screen_ == nullptr) {
    throw TerminalUnusable("cannot use this terminal (TERM is " +
                           std::string(term_type != nullptr ? term_type
                                       : std::getenv("TERM") != nullptr
                                           ? std::getenv("TERM")
                                           : "not set") +
                           ")");
  }
  // No alternate screen, so that what the program leaves on the screen stays
  // there after it ends. newterm has already queued the switch to it: send
  // that, switch straight back, and blank both strings so that neither is
  // sent again (endwin would switch back and hide the screen).
  std::string leave_alternate;
  for (const char* name : {"smcup", "rmcup"}) {
    char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) continue;
    if (std::strcmp(name, "rmcup") == 0) leave_alternate = text;
    text[0] = '\0';
  }
  wrefresh(stdscr);
  if (!leave_alternate.empty()) {
    std::fputs(leave_alternate.c_str(), out_);
    std::fflush(out_);
  }
  clearok(curscr, TRUE);  // the normal screen still shows the shell's text

  raw();  // Ctrl-letters arrive as keys, flow control off
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  idlok(stdscr, TRUE);  // a scrolling listing may use the terminal's scroll
  typeahead(-1);        // finish every repaint even while keys wait
  set_escdelay(kEscapeDelay);
  wtimeout(stdscr, kPollMilliseconds);
  SetUpColours();
  BuildGlyphs();
  // ncurses draws a run of blanks by erasing it (EL, ECH, ED) where the
  // terminal fills erased cells with the background. Many terminals then give
  // those cells their default foreground, not the pen's, so a blank would
  // lose its text colour (which shows, for one, as the colour of the cursor
  // standing on it). A blank that carries an attribute the terminal cannot
  // show is one ncurses will not erase: it writes a space in the cell's
  // colours. The horizontal highlight is such an attribute wherever the
  // terminal has no sequence for it.
  if ((term_attrs() & WA_HORIZONTAL) == 0) keep_cells_ = WA_HORIZONTAL;
  too_small_ = LINES < ScreenModel::kRows || COLS < ScreenModel::kColumns;
  if (have_modes) {
    std::string reset;
    for (const char* name : {"sgr0", "cnorm"}) {
      const char* text = tigetstr(name);
      if (text != nullptr && text != reinterpret_cast<char*>(-1)) reset += text;
    }
    SetCrashRestore(fileno(out), shell_modes, reset);
  }
}

NcursesTerminal::~NcursesTerminal() { Restore(nullptr); }

void NcursesTerminal::SetUpColours() {
  if (!has_colors() || start_color() != OK) return;
  // Pair 0 stays the terminal's own colours. This also keeps endwin from
  // blanking the bottom row in them, which would wipe row 25 of a 25-row
  // terminal.
  use_default_colors();
  colour_pairs_ = COLOR_PAIRS;
  colour_mode_ = (COLORS >= 16 && COLOR_PAIRS >= 16 * 8) ? 16 : 8;
  for (int background = 0; background < 8; ++background) {
    for (int foreground = 0; foreground < colour_mode_; ++foreground) {
      const int pair = foreground + colour_mode_ * background;
      if (pair == 0 || pair >= colour_pairs_) continue;
      const short ansi = static_cast<short>(kDosToAnsi[foreground & 7] +
                                            (foreground >= 8 ? 8 : 0));
      init_pair(static_cast<short>(pair), ansi, kDosToAnsi[background]);
    }
  }
}

void NcursesTerminal::BuildGlyphs() {
  glyphs_.assign(256, Glyph{});
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(byte));
    Glyph& glyph = glyphs_[byte];
    const cchar_t* line = LineDrawingFor(static_cast<uint8_t>(byte));
    if (ch < 127 || Showable(ch)) {
      glyph.ch = static_cast<wchar_t>(ch);
    } else if (line != nullptr) {
      wchar_t chars[CCHARW_MAX + 1] = {};
      attr_t attrs = 0;
      short pair = 0;
      getcchar(line, chars, &attrs, &pair, nullptr);
      glyph.ch = chars[0];
      glyph.attrs = static_cast<unsigned>(attrs);
    }  // else the '?' of Glyph
  }
}

void NcursesTerminal::Show(const ScreenModel& screen) {
  if (screen_ == nullptr) return;
  last_paint_ = Clock::now();
  if (too_small_) {
    if (!notice_shown_) ShowNotice();
    return;
  }
  if (notice_shown_) {
    werase(stdscr);
    notice_shown_ = false;
    painted_ = false;
  }
  bool changed = !painted_ ||
                 screen.cursor_column() != shown_.cursor_column() ||
                 screen.cursor_row() != shown_.cursor_row();
  cchar_t row_cells[ScreenModel::kColumns];
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    if (painted_) {
      bool same = true;
      for (int column = 1; column <= ScreenModel::kColumns && same; ++column) {
        same = screen.At(column, row) == shown_.At(column, row);
      }
      if (same) continue;
    }
    changed = true;
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      const Glyph& glyph = glyphs_[cell.ch];
      int foreground = cell.foreground & 15;
      const int background = cell.background & 7;
      attr_t attrs = glyph.attrs;
      wchar_t chars[2] = {glyph.ch, L'\0'};
      int pair = 0;
      if (colour_mode_ != 0) {
        if (colour_mode_ == 8 && foreground >= 8) {
          attrs |= A_BOLD;  // the bright half on an eight-colour terminal
          foreground -= 8;
        }
        pair = foreground + colour_mode_ * background;
        if (pair == 0) {
          // Black on black has no pair of its own (pair 0 is the terminal's
          // colours); it shows as a blank in light grey on black, the same
          // to the eye. Dark grey on black on an eight-colour terminal keeps
          // its character, in light grey.
          pair = 7;
          if ((attrs & A_BOLD) == 0) {
            chars[0] = L' ';
            attrs = 0;
          }
          attrs &= ~A_BOLD;
        }
        if (pair >= colour_pairs_) pair = 0;
      }
      attrs |= keep_cells_;
      setcchar(&row_cells[column - 1], chars, attrs, static_cast<short>(pair),
               nullptr);
    }
    mvwadd_wchnstr(stdscr, row - 1, 0, row_cells, ScreenModel::kColumns);
  }
  shown_ = screen;
  painted_ = true;
  if (!changed) return;
  wmove(stdscr, screen.cursor_row() - 1, screen.cursor_column() - 1);
  wrefresh(stdscr);
}

void NcursesTerminal::ShowNotice() {
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, kNotice, COLS);
  wmove(stdscr, 0,
        std::min<int>(static_cast<int>(sizeof kNotice) - 1, COLS - 1));
  wrefresh(stdscr);
  notice_shown_ = true;
  painted_ = false;
}

void NcursesTerminal::Invalidate() {
  painted_ = false;
  if (screen_ != nullptr) clearok(curscr, TRUE);
}

void NcursesTerminal::Poll(const ScreenModel& screen) {
  HonourEndRequest();
  if (!TakeSignalNote(SignalNote::kResize)) return;
  winsize size{};
  if (::ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  too_small_ = LINES < ScreenModel::kRows || COLS < ScreenModel::kColumns;
  notice_shown_ = false;
  Invalidate();
  Show(screen);
}

std::vector<uint8_t> NcursesTerminal::NextKeyCodes() {
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  if (result == ERR) return {};
  if (result == KEY_CODE_YES && ch == KEY_RESIZE) return {};
  if (result == OK && ch == 27) {
    // Alt held with a key arrives as Esc and the key at once.
    wint_t next = 0;
    wtimeout(stdscr, 0);
    const int next_result = wget_wch(stdscr, &next);
    if (next_result == OK && next == '[') {
      // A control sequence the terminal type does not know (Home and End of
      // another terminal family, F13 and up): it types nothing, rather than
      // Esc and its characters. Its bytes run up to a final byte 64 to 126.
      wint_t byte = 0;
      while (wget_wch(stdscr, &byte) == OK && byte >= 32 && byte < 64) {
      }
      wtimeout(stdscr, kPollMilliseconds);
      return {};
    }
    wtimeout(stdscr, kPollMilliseconds);
    if (next_result == OK) {
      std::vector<uint8_t> alt = DosAltKeyCodes(next);
      if (!alt.empty()) return alt;
      unget_wch(static_cast<wchar_t>(next));
    } else if (next_result == KEY_CODE_YES) {
      ungetch(static_cast<int>(next));
    }
    return {27};
  }
  return DosKeyCodes(result, ch);
}

uint8_t NcursesTerminal::ReadKey(const ScreenModel& screen) {
  if (pending_scan_code_) {
    const uint8_t code = *pending_scan_code_;
    pending_scan_code_.reset();
    return code;
  }
  Show(screen);
  for (;;) {
    Poll(screen);
    const std::vector<uint8_t> codes = NextKeyCodes();
    // While the screen cannot be shown, keys would act unseen: drop them.
    if (codes.empty() || too_small_) continue;
    if (codes.size() > 1) pending_scan_code_ = codes[1];
    return codes[0];
  }
}

void NcursesTerminal::Pause(int milliseconds, const ScreenModel& screen) {
  Show(screen);
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    Poll(screen);
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto slice = std::min<Clock::duration>(
        left, std::chrono::milliseconds(kPollMilliseconds));
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
    timespec wait{static_cast<time_t>(nanoseconds / 1000000000),
                  static_cast<long>(nanoseconds % 1000000000)};
    ::nanosleep(&wait, nullptr);
  }
}

void NcursesTerminal::Changed(const ScreenModel& screen) {
  Poll(screen);
  if (Clock::now() - last_paint_ >= kRepaintInterval) Show(screen);
}

void NcursesTerminal::Restore(const ScreenModel* final_screen) {
  if (screen_ == nullptr) return;
  if (final_screen != nullptr) Show(*final_screen);
  const int rows = LINES;
  endwin();
  // The shell prompt goes on the line below the 80x25 screen; on a terminal
  // of exactly 25 rows that takes one line of scrolling.
  std::string below = "\r\n";
  if (cursor_address != nullptr) {
    if (rows > ScreenModel::kRows) {
      below = tiparm(cursor_address, ScreenModel::kRows, 0);
    } else {
      below = std::string(tiparm(cursor_address, rows - 1, 0)) + "\n";
    }
  }
  std::fputs(below.c_str(), out_);
  std::fflush(out_);
  delscreen(screen_);
  screen_ = nullptr;
  ClearCrashRestore();
}

}  // namespace talno
