// The real terminal in front of the user, through ncursesw: the 80x25 screen
// drawn at the top-left in the sixteen colours, keys turned into DOS key
// codes, repainting when the program waits and now and then while output
// flows, and the terminal given back intact when the program ends.
#ifndef TALNO_PLATFORM_NCURSES_TERMINAL_H_
#define TALNO_PLATFORM_NCURSES_TERMINAL_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/screen_model.h"
#include "platform/terminal.h"

struct screen;  // ncurses' SCREEN

namespace talno {

// The terminal could not be taken over (unknown TERM, ...).
class TerminalUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The DOS key codes of one key that ncurses reported: `result` and `ch` as
// wget_wch gave them (KEY_CODE_YES and a KEY_ constant, or OK and a
// character). Empty for a key the program does not know. A key without a
// character code gives two codes, 0 and its scan code.
std::vector<uint8_t> DosKeyCodes(int result, unsigned ch);
// The two codes of Alt held with a letter or digit, or empty.
std::vector<uint8_t> DosAltKeyCodes(unsigned ch);

class NcursesTerminal : public Terminal {
 public:
  // The screen is shown at least this long apart while output flows.
  static constexpr std::chrono::milliseconds kRepaintInterval{30};

  // Takes over the terminal on `in` and `out` (any stream: the benchmark
  // points `out` at a pseudo-terminal it reads). The signal handlers
  // (signals.h) must be in place, or are installed here: a hang-up,
  // terminate or interrupt ends the program at the next wait or write
  // (ProgramEnd with 128 + the signal number), a resize redraws, and a crash
  // puts back the modes the terminal had here. Throws TerminalUnusable.
  NcursesTerminal(FILE* in, FILE* out, const char* term_type = nullptr);
  // Restore(nullptr) if not done yet.
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  uint8_t ReadKey(const ScreenModel& screen) override;
  void Pause(int milliseconds, const ScreenModel& screen) override;
  void Changed(const ScreenModel& screen) override;

  // Brings the terminal up to date with `screen` now, sending only what
  // differs from what it shows.
  void Show(const ScreenModel& screen);
  // Forgets what the terminal shows: the next Show sends every cell.
  void Invalidate();
  // Shows `final_screen` when given, then gives the terminal back: its modes
  // and colours as they were, the screen left as it is, the cursor on the
  // line below the 80x25 screen. Only the first call does anything.
  void Restore(const ScreenModel* final_screen);

  // Whether the terminal has at least 80 columns and 25 rows.
  bool big_enough() const { return !too_small_; }

 private:
  // How one CP437 byte is drawn: a character and extra attributes (the
  // line-drawing set).
  struct Glyph {
    wchar_t ch = L'?';
    unsigned attrs = 0;
  };
  void BuildGlyphs();
  void SetUpColours();
  // Ends the program if a terminating signal came; redraws after a resize.
  void Poll(const ScreenModel& screen);
  void ShowNotice();
  // Reads one key into DOS codes; empty on a timeout or an unknown key.
  std::vector<uint8_t> NextKeyCodes();

  ::screen* screen_ = nullptr;  // null once restored
  FILE* out_;
  std::vector<Glyph> glyphs_;
  int colour_mode_ = 0;  // 16, 8 or 0 colours
  int colour_pairs_ = 0;
  unsigned keep_cells_ = 0;  // given to every cell, so none is erased
  bool too_small_ = false;
  bool painted_ = false;  // shown_ holds what the terminal shows
  bool notice_shown_ = false;
  ScreenModel shown_;
  std::optional<uint8_t> pending_scan_code_;
  std::chrono::steady_clock::time_point last_paint_{};
};

}  // namespace talno

#endif  // TALNO_PLATFORM_NCURSES_TERMINAL_H_
