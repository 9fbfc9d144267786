// The end-to-end harness: the built program runs in a pseudo-terminal with a
// chosen working folder and environment; keys go in as a terminal sends them,
// and what the program draws is read back through libvterm as cells, colours
// and the cursor. Waits poll the output until a condition holds or a timeout
// passes; nothing waits a fixed time.
#ifndef TALNO_TESTS_E2E_PTY_SESSION_H_
#define TALNO_TESTS_E2E_PTY_SESSION_H_

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/plain_run.h"
#include "e2e/work_folder.h"

namespace talno::e2e {

// Colour numbers as the program uses them (0 to 15), or kDefaultColour for a
// cell drawn in the terminal's own default colour. The sixteen ANSI colours
// count as the DOS colour of the same name; a colour of the 256-colour
// palette or an exact value counts as the PC colour it is close to (100 and
// up when it is none of them).
inline constexpr int kDefaultColour = -1;
// PaletteIndex of a colour given as an exact value.
inline constexpr int kDirectColour = -2;

// Bytes a terminal sends for common keys, in the keypad mode ncurses sets.
// Press(VTermKey) encodes any key the way the emulated terminal would.
inline constexpr char kEnter[] = "\r";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kBackspace[] = "\x7f";
inline constexpr char kUp[] = "\x1bOA";
inline constexpr char kDown[] = "\x1bOB";
inline constexpr char kRight[] = "\x1bOC";
inline constexpr char kLeft[] = "\x1bOD";
inline constexpr char kF1[] = "\x1bOP";

struct CursorPosition {
  int column = 0;  // 1-based
  int row = 0;     // 1-based
  bool operator==(const CursorPosition&) const = default;
};

class PtySession {
 public:
  // Nothing runs until Start: set up files in folder() first.
  explicit PtySession(SessionOptions options = {});
  // Kills the program if it still runs.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  WorkFolder& folder() { return folder_; }

  // Starts the program in folder() inside a pseudo-terminal of the chosen
  // size. Aborts the test run if the pseudo-terminal cannot be made.
  void Start();

  // Sends bytes as typed (UTF-8 text, "\r" for Enter, escape sequences).
  void Send(std::string_view bytes) const;
  // Sends a key the way the emulated terminal encodes it in its current
  // modes (cursor-key mode, ...).
  void Press(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void PressFunctionKey(int number, VTermModifier modifiers = VTERM_MOD_NONE);
  // Sends a signal to the program.
  void Signal(int signal_number);
  // The terminal's modes as the program (or the shell) left them, and new
  // ones set as a shell sets its own.
  termios Modes() const;
  void SetModes(const termios& modes) const;
  // Shows `bytes` on the emulated screen as if another program had written
  // them to the terminal (a shell telling that a job stopped).
  void WriteOverScreen(std::string_view bytes);
  // Closes the terminal's other end, as when a terminal window goes away:
  // writes to it fail from now on. Nothing more is read.
  void CloseTerminal();
  // Changes the terminal size (the program gets SIGWINCH).
  void Resize(int columns, int rows);

  // Reads output until `condition` holds on a settled screen (see Idle),
  // the program has ended and all its output is read, or the timeout passes.
  // Returns whether it held; a condition that held only on a screen that
  // never settled counts when the time is up.
  bool WaitUntil(const std::function<bool()>& condition,
                 milliseconds timeout = kDefaultTimeout);
  // Row 1 to `rows` contains `text` (UTF-8).
  bool WaitForRow(int row, std::string_view text,
                  milliseconds timeout = kDefaultTimeout);
  // Some row contains `text`.
  bool WaitForText(std::string_view text,
                   milliseconds timeout = kDefaultTimeout);
  // Reads whatever output is waiting, without blocking for more.
  void Drain();
  // The program is waiting (for a key, in a pause, on the printer): none of
  // its processes is running, it has read every key sent, and all its
  // output is read. A screen read then is not one half drawn.
  bool Idle();

  // The screen as the terminal shows it now (after the last wait or Drain).
  // Rows and columns count from 1. Blank cells read as blanks.
  std::string Row(int row) const;
  std::string Text(int column, int row, int length) const;
  // Index of the first row containing `text`, or 0.
  int FindRow(std::string_view text) const;
  int Foreground(int column, int row) const;
  int Background(int column, int row) const;
  bool Bold(int column, int row) const;
  bool Reverse(int column, int row) const;
  // The colour as the terminal got it: a palette index (0 to 255),
  // kDefaultColour or kDirectColour; and its value as 0xRRGGBB in the
  // emulated terminal's palette.
  int PaletteIndex(int column, int row, bool foreground) const;
  uint32_t Rgb(int column, int row, bool foreground) const;
  CursorPosition Cursor() const;
  bool CursorVisible() const { return cursor_visible_; }
  // Rows pushed off the top of the screen by scrolling, oldest first.
  const std::vector<std::string>& ScrolledOff() const { return scrolled_off_; }
  // The whole screen with row numbers and colours, for failure messages.
  std::string Dump() const;

  // Waits for the program to end and returns its exit status (128 + the
  // signal number when a signal killed it), or nullopt on timeout. All of
  // its output is read by then.
  std::optional<int> WaitForExit(milliseconds timeout = kDefaultTimeout);
  bool Running() const { return pid_ > 0 && !exit_status_; }
  // The program's process id (-1 before Start).
  pid_t Pid() const { return pid_; }
  // The program died of a signal rather than exiting (with 128 + signal).
  bool KilledBySignal() const { return killed_by_signal_; }

  // Every byte the program wrote to the terminal.
  const std::string& Output() const { return output_; }
  // The plain text written after the program's last control sequence, that
  // is, after it restored the terminal (the run-time error report), with
  // CR LF turned into LF.
  std::string OutputAfterRestore() const;

 private:
  // Reads output for at most `timeout`; returns false when nothing came.
  bool Pump(milliseconds timeout);
  void Feed(const char* bytes, size_t length);
  // Notes a window-size request among the program's escape sequences.
  void NoteSizeRequest(std::string_view sequence);
  // The emulator and the pseudo-terminal take a new size (Resize without
  // reading the output first).
  void TakeSize(int columns, int rows);
  void Reap(bool block);
  static int OnPushLine(int columns, const VTermScreenCell* cells, void* user);
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static void OnOutput(const char* bytes, size_t length, void* user);
  VTermScreenCell CellAt(int column, int row) const;
  int DosColour(const VTermColor& colour, bool foreground, bool bold) const;
  uint32_t RgbOf(const VTermColor& colour) const;

  SessionOptions options_;
  WorkFolder folder_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_status_;
  bool killed_by_signal_ = false;
  bool output_closed_ = false;
  bool cursor_visible_ = true;
  std::string output_;
  std::string unfed_;  // output not given to the emulator yet
  // A window-size request the program sent, as columns and rows, not yet
  // honoured.
  std::optional<std::pair<int, int>> size_request_;
  std::string last_character_;  // the last character it was given
  std::vector<std::string> scrolled_off_;
};

// UTF-8 of one character, for building expected rows.
std::string Utf8(char32_t ch);

}  // namespace talno::e2e

#endif  // TALNO_TESTS_E2E_PTY_SESSION_H_
