#include "platform/terminal/ncurses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/end_request.h"
#include "platform/io_status.h"
#include "platform/signals.h"
#include "platform/terminal/colour_forms.h"
#include "platform/terminal/glyphs.h"

namespace talno {
namespace {

using Clock = std::chrono::steady_clock;

// What the program shows while the terminal is smaller than its screen.
std::string NoticeText(int width, int height) {
  return "TALNO needs a window of at least 80x25 (this one is " +
         std::to_string(width) + "x" + std::to_string(height) +
         "): make it larger.";
}

// `text` in lines of at most `width` characters, broken at blanks where it
// can be.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> parts;
  std::string_view rest = text;
  const auto most = static_cast<size_t>(std::max(width, 1));
  while (rest.size() > most) {
    size_t cut = rest.rfind(' ', most);
    if (cut == std::string_view::npos || cut == 0) cut = most;
    parts.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  parts.emplace_back(rest);
  return parts;
}

// A string capability of the terminal, or null when it has none (tigetstr
// marks a name that is not a string capability with (char*)-1).
char* Capability(const char* name) {
  char* text = tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): that mark is the interface.
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return nullptr;
  return text;
}

// Whether `error` is what a write that failed leaves in errno.
bool IsWriteError(int error) {
  for (const int write_error :
       {EBADF, EDQUOT, EFBIG, EIO, ENODEV, ENOSPC, ENXIO, EPIPE}) {
    if (error == write_error) return true;
  }
  return false;
}

// The background most cells of `screen` have.
int DominantBackground(const ScreenModel& screen) {
  int counts[8] = {};
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      ++counts[screen.At(column, row).background & 7];
    }
  }
  return static_cast<int>(std::max_element(counts, counts + 8) - counts);
}

// No alternate screen, so that what the program leaves on the screen stays
// there after it ends. newterm has already queued the switch to it: send
// that, switch straight back, and blank both strings so that neither is sent
// again (endwin would switch back and hide the screen). A terminal that is
// gone is found by the first paint, which reports it.
void LeaveAlternateScreen(FILE* out) {
  std::string leave_alternate;
  for (const char* cap : {"smcup", "rmcup"}) {
    char* text = Capability(cap);
    if (text == nullptr) continue;
    if (std::strcmp(cap, "rmcup") == 0) leave_alternate = text;
    text[0] = '\0';
  }
  wrefresh(stdscr);
  if (!leave_alternate.empty()) {
    (void)std::fputs(leave_alternate.c_str(), out);
    (void)std::fflush(out);
  }
}

// The terminal description's strings and flags that the painter uses.
TerminalStrings CurrentTerminalStrings() {
  TerminalStrings strings;
  const struct {
    const char* name;
    std::string* text;
  } kStrings[] = {
      {"cup", &strings.cup},     {"clear", &strings.clear},
      {"sgr", &strings.sgr},     {"sgr0", &strings.sgr0},
      {"bold", &strings.bold},   {"rev", &strings.rev},
      {"smacs", &strings.smacs}, {"rmacs", &strings.rmacs},
      {"setaf", &strings.setaf}, {"setab", &strings.setab},
      {"setf", &strings.setf},   {"setb", &strings.setb},
      {"op", &strings.op},       {"rmam", &strings.rmam},
      {"ind", &strings.ind},     {"csr", &strings.csr},
      {"smam", &strings.smam},
  };
  for (const auto& entry : kStrings) {
    const char* text = Capability(entry.name);
    if (text != nullptr) *entry.text = WithoutPadding(text);
  }
  strings.am = tigetflag("am") > 0;
  strings.xenl = tigetflag("xenl") > 0;
  strings.height = LINES;
  strings.width = COLS;
  return strings;
}

}  // namespace

NcursesTerminal::NcursesTerminal(FILE* in, FILE* out, const char* term_type)
    : out_(out), in_fd_(fileno(in)), out_fd_(fileno(out)) {
  // Before newterm, so that ncurses leaves these signals to us.
  InstallSignalHandlers();
  termios shell_modes{};
  const bool have_modes = ::tcgetattr(out_fd_, &shell_modes) == 0;
  const char* env_term = std::getenv("TERM");
  const std::string name = term_type != nullptr  ? term_type
                           : env_term != nullptr ? env_term
                                                 : "";
  ColourChoice colours;
  try {
    colours = ChooseColourTypes(name, [](const char* variable) {
      return static_cast<const char*>(std::getenv(variable));
    });
  } catch (const std::invalid_argument& mistake) {
    throw TerminalUnusable(mistake.what());
  }
  // The first description that is installed; the type itself is last.
  for (const std::string& type : colours.types) {
    screen_ = newterm(type.empty() ? nullptr : type.c_str(), out, in);
    if (screen_ != nullptr) break;
  }
  const std::string refusal = "cannot use this terminal (TERM is " +
                              (name.empty() ? std::string("not set") : name) +
                              ")";
  if (screen_ == nullptr) throw TerminalUnusable(refusal);
  if (Capability("cup") == nullptr) {
    // Without cursor addressing nothing can be drawn where it belongs.
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    throw TerminalUnusable(refusal);
  }
  raw();  // Ctrl-letters arrive as keys, flow control off
  noecho();
  nonl();              // Enter arrives as 13
  meta(stdscr, TRUE);  // eight bits a byte: UTF-8 input arrives whole
  intrflush(stdscr, FALSE);
  typeahead(-1);         // finish the notice's repaint even while keys wait
  def_prog_mode();       // the modes a continue puts back
  WriteControl("smkx");  // keys as the terminal description lists them
  colours_ = SetUpColourForm(colours.at_most);
  // Its refresh also sends what ncurses holds back of the set-up above (the
  // meta mode, the colours); from here the screen is the painter's.
  LeaveAlternateScreen(out_);
  const char* codeset = nl_langinfo(CODESET);
  // Every cell is written, blanks too: a terminal that fills erased cells
  // gives them its default foreground, which would show as the colour of
  // the cursor standing on a blank.
  painter_.emplace(CurrentTerminalStrings(), colours_, BuildGlyphs(),
                   codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0);
  BuildDecoder();
  too_small_ = LINES < ScreenModel::kRows || COLS < ScreenModel::kColumns;
  if (have_modes) {
    std::string reset;
    for (const char* cap : {"sgr0", "cnorm", "rmkx"}) {
      const char* text = Capability(cap);
      if (text != nullptr) reset += text;
    }
    SetCrashRestore(out_fd_, shell_modes, reset);
  }
  // A printer wait that a stop, continue or resize interrupts hands them
  // here.
  SetTerminalSignalHandler([this] { AnswerNotes(); });
}

NcursesTerminal::~NcursesTerminal() { Restore(nullptr); }

void NcursesTerminal::WriteControl(const char* capability) {
  const char* text = Capability(capability);
  if (text == nullptr) return;
  // A terminal that is gone is found by the next paint, which reports it.
  (void)std::fputs(text, out_);
  (void)std::fflush(out_);
}

void NcursesTerminal::BuildDecoder() {
  std::vector<KeySequence> sequences =
      TerminalKeySequences([](const char* capability) {
        const char* text = Capability(capability);
        return std::string(text != nullptr ? text : "");
      });
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) {
    decoder_.emplace(std::move(sequences));
    return;
  }
  KeyDecoder::ByteCharacters high_bytes{};
  for (int byte = 128; byte < 256; ++byte) {
    const wint_t ch = std::btowc(byte);
    if (ch != WEOF) high_bytes[byte - 128] = static_cast<char32_t>(ch);
  }
  decoder_.emplace(std::move(sequences), high_bytes);
}

void NcursesTerminal::Show(const ScreenModel& screen) {
  latest_ = &screen;
  change_pending_ = false;
  if (screen_ == nullptr) return;
  if (!size_asked_) {
    size_asked_ = true;
    if (too_small_) AskForSize();
  }
  if (too_small_) {
    if (!notice_shown_) ShowNotice();
    return;
  }
  if (notice_shown_) {
    werase(stdscr);
    notice_shown_ = false;
    painted_ = false;
  }
  const int background =
      colours_.form == ColourForm::kNone ? DominantBackground(screen) : 0;
  // A screen whose background changes (without colours) is written whole.
  const bool every_row = !painted_ || background != shown_background_;
  const std::string bytes =
      painter_->Paint(screen, every_row ? nullptr : &shown_, background);
  shown_ = screen;
  shown_background_ = background;
  painted_ = true;
  Send(bytes);
}

void NcursesTerminal::Send(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t wrote =
        ::write(out_fd_, bytes.data() + sent, bytes.size() - sent);
    if (wrote > 0) {
      sent += static_cast<size_t>(wrote);
      continue;
    }
    const int error = wrote < 0 ? errno : EIO;
    if (error == EINTR) continue;
    if (error == EAGAIN) {
      pollfd terminal{out_fd_, POLLOUT, 0};
      (void)::poll(&terminal, 1, -1);
      continue;
    }
    lost_ = true;
    throw RuntimeError(CodeForErrno(error, true));
  }
}

void NcursesTerminal::Paint() {
  errno = 0;
  const int result = wrefresh(stdscr);
  const int error = errno;
  // ncurses does not report a write that failed: it gives up on the rest of
  // its buffer and leaves the write's errno behind (a full device, an I/O
  // error). Only the errors of a failed write count: a call that succeeds
  // may leave errno changed too. A terminal that is gone also reports a
  // hang-up or an error to a poll.
  pollfd terminal{out_fd_, POLLOUT, 0};
  const bool gone = ::poll(&terminal, 1, 0) == 1 &&
                    (terminal.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  const bool write_failed = IsWriteError(error);
  if (!gone && !write_failed && result == OK) return;
  lost_ = true;
  throw RuntimeError(CodeForErrno(error != 0 ? error : EIO, true));
}

// The window-size request of xterm-like terminals (CSI 8 ; rows ; columns t),
// for at least 80x25 and no less than the terminal has; then a short wait
// for the resize it brings. A terminal that does not honour it changes
// nothing, and the notice comes.
void NcursesTerminal::AskForSize() {
  const std::string request =
      "\x1b[8;" + std::to_string(std::max<int>(LINES, ScreenModel::kRows)) +
      ";" + std::to_string(std::max<int>(COLS, ScreenModel::kColumns)) + "t";
  // A terminal that is gone is found by the next paint, which reports it.
  (void)std::fputs(request.c_str(), out_);
  (void)std::fflush(out_);
  // Only the resize is taken here; an end asked for meanwhile stops the wait
  // and is honoured, with the other notes, at the next wait for a key.
  const auto deadline = Clock::now() + kResizeWait;
  while (too_small_ && end_request_signal == 0) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd wake{WakeFd(), POLLIN, 0};
    if (::poll(&wake, 1, static_cast<int>(left.count())) > 0) ClearWake();
    if (TakeSignalNote(SignalNote::kResize)) TakeSize();
  }
}

void NcursesTerminal::ShowNotice() {
  // ncurses draws the notice over what the painter left: in the terminal's
  // own colours, on a screen it clears.
  Send(painter_->Plain());
  clearok(curscr, TRUE);
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  const std::vector<std::string> parts = Wrapped(NoticeText(COLS, LINES), COLS);
  int row = 0;
  for (; row < static_cast<int>(parts.size()) && row < LINES; ++row) {
    mvwaddnstr(stdscr, row, 0, parts[row].c_str(), COLS);
  }
  wmove(stdscr, row - 1,
        std::min<int>(static_cast<int>(parts[row - 1].size()), COLS - 1));
  notice_shown_ = true;
  painted_ = false;
  Paint();
}

void NcursesTerminal::Invalidate() {
  painted_ = false;
  if (screen_ != nullptr) clearok(curscr, TRUE);
}

void NcursesTerminal::AnswerNotes() {
  HonourEndRequest();
  if (screen_ == nullptr) return;
  if (TakeSignalNote(SignalNote::kStop)) StopAndContinue();
  if (TakeSignalNote(SignalNote::kContinue)) TakeBack();
  if (TakeSignalNote(SignalNote::kResize)) Resize();
}

void NcursesTerminal::Resize() {
  TakeSize();
  if (latest_ != nullptr) Show(*latest_);
}

void NcursesTerminal::TakeSize() {
  winsize size{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  painter_->SetSize(LINES, COLS);
  too_small_ = LINES < ScreenModel::kRows || COLS < ScreenModel::kColumns;
  notice_shown_ = false;
  Invalidate();
}

void NcursesTerminal::StopAndContinue() {
  if (latest_ != nullptr) Show(*latest_);
  GiveBack();
  StopProcess();
  TakeSignalNote(SignalNote::kContinue);  // answered here
  TakeBack();
}

void NcursesTerminal::TakeBack() {
  // The shell may have put its own modes on the terminal (after an outside
  // stop it does) and written over the screen.
  reset_prog_mode();
  WriteControl("smkx");
  Invalidate();
  if (latest_ != nullptr) Show(*latest_);
}

void NcursesTerminal::GiveBack() {
  const int rows = LINES;
  // The terminal's own colours back; a terminal that is gone has nothing
  // left to restore.
  try {
    if (!lost_) Send(painter_->Plain());
  } catch (const RuntimeError&) {
  }
  endwin();
  // The shell prompt goes on the line below the 80x25 screen; on a terminal
  // of exactly 25 rows that takes one line of scrolling.
  std::string below = "\r\n";
  if (const char* cup = Capability("cup"); cup != nullptr) {
    if (rows > ScreenModel::kRows) {
      below = tiparm(cup, ScreenModel::kRows, 0);
    } else {
      below = std::string(tiparm(cup, rows - 1, 0)) + "\n";
    }
  }
  if (const char* rmkx = Capability("rmkx"); rmkx != nullptr) {
    below = rmkx + below;
  }
  // The terminal is being given back: a failed write here has no screen left
  // to be reported on, and the exit status still tells how the run ended.
  (void)std::fputs(below.c_str(), out_);
  (void)std::fflush(out_);
}

[[noreturn]] void NcursesTerminal::InputEnded() {
  // Nobody can type any more: the end a hang-up makes.
  throw ProgramEnd{128 + SIGHUP};
}

void NcursesTerminal::Wait(int timeout_ms, bool read_keys, int watched_fd) {
  pollfd waits[3] = {{WakeFd(), POLLIN, 0},
                     {read_keys ? in_fd_ : -1, POLLIN, 0},
                     {watched_fd, POLLIN, 0}};
  const int ready = ::poll(waits, 3, timeout_ms);
  if (ready == 0) {
    std::vector<uint8_t> codes;
    if (read_keys) decoder_->EscapeTimeout(codes);
    keys_.insert(keys_.end(), codes.begin(), codes.end());
    return;
  }
  if (ready < 0) return;  // a signal: the caller looks at the notes
  if (waits[0].revents != 0) ClearWake();
  if (waits[2].revents != 0) watched_ready_ = true;
  if ((waits[1].revents & POLLIN) != 0) {
    char bytes[256];
    const ssize_t got = ::read(in_fd_, bytes, sizeof bytes);
    if (got == 0) InputEnded();
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      InputEnded();
    }
    std::vector<uint8_t> codes;
    decoder_->Feed(std::string_view(bytes, static_cast<size_t>(got)), codes);
    keys_.insert(keys_.end(), codes.begin(), codes.end());
  } else if ((waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    InputEnded();
  }
}

uint8_t NcursesTerminal::ReadKey(const ScreenModel& screen) {
  return *ReadKeyOrReadable(screen, -1);
}

std::optional<uint8_t> NcursesTerminal::ReadKeyOrReadable(
    const ScreenModel& screen, int watched_fd) {
  Show(screen);
  watched_ready_ = false;
  for (;;) {
    AnswerNotes();
    // While the screen cannot be shown, keys would act unseen: drop them.
    if (too_small_) keys_.clear();
    if (!keys_.empty()) {
      const uint8_t code = keys_.front();
      keys_.pop_front();
      return code;
    }
    if (watched_ready_) return std::nullopt;
    Wait(decoder_->EscapeHeld() ? static_cast<int>(kEscapeDelay.count()) : -1,
         true, watched_fd);
  }
}

void NcursesTerminal::Pause(int milliseconds, const ScreenModel& screen) {
  Show(screen);
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    AnswerNotes();
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    Wait(static_cast<int>(left.count()), false);
  }
}

void NcursesTerminal::Changed(const ScreenModel& screen) {
  latest_ = &screen;
  AnswerNotes();
  const auto now = Clock::now();
  if (!change_pending_) {
    // The first change after a paint only starts the clock: a screen that
    // is cleared and drawn again is shown once it is finished.
    change_pending_ = true;
    first_change_ = now;
    return;
  }
  if (now - first_change_ >= kRepaintInterval) Show(screen);
}

void NcursesTerminal::Restore(const ScreenModel* final_screen) {
  if (screen_ == nullptr) return;
  size_asked_ = true;  // a program on its way out asks for no window size
  if (final_screen != nullptr && !lost_) {
    try {
      Show(*final_screen);
    } catch (const RuntimeError&) {
      // The terminal is gone; what remains is to let go of it.
    }
  }
  SetTerminalSignalHandler({});
  GiveBack();
  delscreen(screen_);
  screen_ = nullptr;
  ClearCrashRestore();
}

}  // namespace talno
