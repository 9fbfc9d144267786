// The real terminal in front of the user, through ncursesw: the 80x25 screen
// drawn at the top-left in the PC's sixteen colours (as exactly as the
// terminal can show them), keys read as bytes and turned into DOS key codes,
// the screen painted only when it is finished, asleep while the program
// waits, and the terminal given back intact when the program ends, stops or
// crashes.
#ifndef TALNO_PLATFORM_TERMINAL_NCURSES_TERMINAL_H_
#define TALNO_PLATFORM_TERMINAL_NCURSES_TERMINAL_H_

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal/colour_forms.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/screen_painter.h"
#include "platform/terminal/terminal.h"

struct screen;  // ncurses' SCREEN

namespace talno {

// The terminal could not be taken over (unknown TERM, no cursor addressing).
class TerminalUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NcursesTerminal : public Terminal {
 public:
  // While output flows the screen is painted at most this often, counted
  // from the first change after a paint.
  static constexpr std::chrono::milliseconds kRepaintInterval{30};
  // How long a lone Esc waits for the rest of a key sequence.
  static constexpr std::chrono::milliseconds kEscapeDelay{25};
  // How long a terminal that starts too small is given to honour the
  // request for 80x25 before the notice comes.
  static constexpr std::chrono::milliseconds kResizeWait{400};

  // Takes over the terminal on `in` and `out` (any stream: the benchmark
  // points `out` at a pseudo-terminal it reads). The signal handlers
  // (signals.h) must be in place, or are installed here: a hang-up,
  // terminate or interrupt ends the program at the next wait or write
  // (ProgramEnd with 128 + the signal number), a resize redraws, a stop
  // gives the terminal back until the program continues, and a crash puts
  // back the modes the terminal had here. Throws TerminalUnusable.
  NcursesTerminal(FILE* in, FILE* out, const char* term_type = nullptr);
  // Restore(nullptr) if not done yet.
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // A terminal that reports end of input or an input error ends the program
  // as a hang-up does; a write to the terminal that fails is a run-time
  // error (RuntimeError) and lost() is then true.
  uint8_t ReadKey(const ScreenModel& screen) override;
  std::optional<uint8_t> ReadKeyOrReadable(const ScreenModel& screen,
                                           int watched_fd) override;
  void Pause(int milliseconds, const ScreenModel& screen) override;
  void Changed(const ScreenModel& screen) override;

  // Brings the terminal up to date with `screen` now, sending only what
  // differs from what it shows (nothing when nothing does).
  void Show(const ScreenModel& screen);
  // Forgets what the terminal shows: the next Show sends every cell.
  void Invalidate();
  // Shows `final_screen` when given, then gives the terminal back: its modes
  // and colours as they were, the screen left as it is, the cursor on the
  // line below the 80x25 screen. Only the first call does anything.
  void Restore(const ScreenModel* final_screen);

  // Whether the terminal has at least 80 columns and 25 rows.
  bool big_enough() const { return !too_small_; }
  // Whether a write to the terminal failed (the terminal is gone).
  bool lost() const { return lost_; }
  ColourForm colour_form() const { return colours_.form; }

 private:
  void BuildDecoder();
  // Writes `bytes` to the terminal; a write that fails is a run-time error.
  void Send(const std::string& bytes);
  // ncurses' refresh, for the notice it draws.
  void Paint();
  void ShowNotice();
  void AskForSize();
  void WriteControl(const char* capability);
  // Acts on what signals left: an end, a stop, a continue, a resize.
  void AnswerNotes();
  void Resize();
  void TakeSize();  // the terminal's size as it is now, without a paint
  void StopAndContinue();
  void TakeBack();
  // endwin, keypad back to normal, the cursor below the screen.
  void GiveBack();
  // Sleeps until input, a signal, or `timeout_ms` (-1: no timeout); reads
  // what input came into keys_ when `read_keys`.
  // With a `watched_fd` (not -1), also until that becomes readable, which
  // sets watched_ready_.
  void Wait(int timeout_ms, bool read_keys, int watched_fd = -1);
  [[noreturn]] static void InputEnded();

  ::screen* screen_ = nullptr;  // null once restored
  FILE* out_;
  int in_fd_;
  int out_fd_;
  ColourSetting colours_;
  std::optional<ScreenPainter> painter_;
  bool too_small_ = false;
  bool painted_ = false;  // shown_ holds what the terminal shows
  bool notice_shown_ = false;
  bool size_asked_ = false;  // the first Show asks a small terminal to grow
  bool lost_ = false;
  bool watched_ready_ = false;
  int shown_background_ = 0;
  ScreenModel shown_;
  const ScreenModel* latest_ = nullptr;  // the screen last handed in
  bool change_pending_ = false;
  std::chrono::steady_clock::time_point first_change_{};
  std::optional<KeyDecoder> decoder_;
  std::deque<uint8_t> keys_;
};

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_NCURSES_TERMINAL_H_
