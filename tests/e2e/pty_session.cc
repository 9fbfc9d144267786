/*
 * Runs a program on the far side of a pseudo-terminal and keeps an emulated copy of its screen for
 * tests to query. Output goes from Pump through Feed, which rewrites some sequences, into
 * libvterm; the screen queries then read libvterm's cells. Bytes that libvterm itself produces,
 * such as encoded keys, return to the program through OnOutput. Nothing is read in the background:
 * the screen, the exit status and the closed flag move on only while a wait, Drain or another
 * method that pumps is running. Start must come before anything that uses the emulator or the
 * terminal.
 */
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace talno::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Any colour outside 0 to 15 other than the default shows as '?', so that each cell takes exactly
// one character in Dump.
char HexDigit(int colour) {
  if (colour == kDefaultColour) return '.';
  if (colour < 0 || colour > 15) return '?';
  return "0123456789ABCDEF"[colour];
}

std::string RowNumber(int row) {
  std::string number = std::to_string(row);
  return number.size() < 2 ? " " + number : number;
}

}  // namespace

// The ranges give one to four bytes. For é, U+00E9, the second applies: 0xC0 | 3 is 0xC3 and 0x80
// | 0x29 is 0xA9.
std::string Utf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// ---------------------------------------------------------------- PtySession

PtySession::PtySession(SessionOptions options) : options_(std::move(options)) {}

PtySession::~PtySession() {
  // A stored exit status means the child has been reaped, and its process id may by now belong to
  // another process, so it must not be signalled.
  if (pid_ > 0 && !exit_status_) {
    // Clean-up of the test's own child: nothing to report it to.
    (void)::kill(pid_, SIGKILL);
    int status = 0;
    (void)::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtySession::Start() {
  vterm_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtySession::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps the pointer rather than a copy, so the table must outlive this call; hence it
  // is static.
  static const VTermScreenCallbacks kCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &PtySession::OnTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = &PtySession::OnPushLine,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // With the alternate screen emulated, a program that used it would leave
  // nothing on the normal screen at exit, and the tests would see that.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  // The argument and environment lists are built before the fork, so the child need not allocate
  // memory for them.
  std::vector<std::string> env = Environment(options_);
  std::vector<std::string> args = {options_.binary};
  args.insert(args.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  const int null_fd =
      options_.stdin_from_null ? ::open("/dev/null", O_RDONLY) : -1;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) Fatal("forkpty");
  if (pid_ == 0) {
    // forkpty has already put the terminal on all three standard descriptors; only input is
    // replaced here, and output still goes to the terminal.
    if (null_fd >= 0 && ::dup2(null_fd, STDIN_FILENO) < 0) ::_exit(126);
    ExecIn(folder_.path(), options_.binary, argv, envp);
  }
  if (null_fd >= 0) ::close(null_fd);
  // Pump reads until EAGAIN. On a blocking descriptor its last read would hang until the program
  // wrote again.
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) < 0) {
    Fatal("fcntl O_NONBLOCK");
  }
}

void PtySession::Send(std::string_view bytes) const {
  WriteToChild(master_, bytes);
}

// libvterm encodes the key by the modes it has seen so far and hands the bytes to OnOutput, so a
// mode change still unread is not taken into account.
void PtySession::Press(VTermKey key, VTermModifier modifiers) {
  vterm_keyboard_key(vterm_, key, modifiers);
}

void PtySession::PressFunctionKey(int number, VTermModifier modifiers) {
  vterm_keyboard_key(vterm_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)),
                     modifiers);
}

void PtySession::Signal(int signal_number) {
  // The program may have just ended by itself; its exit then tells the test.
  if (pid_ > 0 && !exit_status_) (void)::kill(pid_, signal_number);
}

termios PtySession::Modes() const {
  termios modes{};
  if (::tcgetattr(master_, &modes) != 0) Fatal("tcgetattr");
  return modes;
}

void PtySession::SetModes(const termios& modes) const {
  if (::tcsetattr(master_, TCSANOW, &modes) != 0) Fatal("tcsetattr");
}

// Draining first puts these bytes after what the program has already written. They bypass Feed, so
// Output() does not contain them.
void PtySession::WriteOverScreen(std::string_view bytes) {
  Drain();
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void PtySession::CloseTerminal() {
  Drain();
  if (master_ >= 0) ::close(master_);
  // With -1 the destructor does not close the descriptor again, and the closed flag keeps Pump
  // from polling it.
  master_ = -1;
  output_closed_ = true;
}

void PtySession::Resize(int columns, int rows) {
  // Output already written for the old size must reach the emulator before the size changes.
  Drain();
  TakeSize(columns, rows);
}

// Pump calls this, so it must not drain: Drain would call Pump again. The stored options change
// too, because Row, FindRow and Dump take the screen's bounds from them.
void PtySession::TakeSize(int columns, int rows) {
  options_.columns = columns;
  options_.rows = rows;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &size) != 0) Fatal("TIOCSWINSZ");
}

void PtySession::OnOutput(const char* bytes, size_t length, void* user) {
  // The terminal's answers to the program's queries.
  WriteToChild(static_cast<PtySession*>(user)->master_,
               std::string_view(bytes, length));
}

// Keeps the first character of each cell and turns empty cells into blanks, so a stored line has
// its trailing blanks up to the full width.
int PtySession::OnPushLine(int columns, const VTermScreenCell* cells,
                           void* user) {
  std::string line;
  for (int c = 0; c < columns; ++c) {
    line += cells[c].chars[0] == 0 ? std::string(" ") : Utf8(cells[c].chars[0]);
  }
  static_cast<PtySession*>(user)->scrolled_off_.push_back(line);
  return 1;
}

int PtySession::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    static_cast<PtySession*>(user)->cursor_visible_ = value->boolean != 0;
  }
  // Zero would tell libvterm that the property was refused, and it would not store the new value,
  // so properties not used here are accepted as well.
  return 1;
}

namespace {

// Copies the escape sequence at `at` of `text` to `fed` in a form the
// emulator reads right, a repeat (ESC [ n b) spelt out as `last` n times;
// returns where the sequence ends, or npos when it is cut off at the end of
// `text`.
size_t CopyEscape(const std::string& text, size_t at, const std::string& last,
                  std::string& fed) {
  if (at + 1 >= text.size()) return std::string::npos;
  // Only ESC and the byte after it are copied. Whatever follows, such as the B of ESC ( B, is
  // passed on by the loop in Feed.
  if (text[at + 1] != '[') {
    fed.append(text, at, 2);
    return at + 2;
  }
  size_t end = at + 2;
  // Parameter bytes lie below 0x40; the first byte from 0x40 to 0x7E ends the sequence and names
  // its function.
  while (end < text.size() && (static_cast<unsigned char>(text[end]) < 0x40 ||
                               static_cast<unsigned char>(text[end]) > 0x7e)) {
    ++end;
  }
  if (end >= text.size()) return std::string::npos;
  const std::string params = text.substr(at + 2, end - at - 2);
  // For ESC [ 5 b after an x, params is "5" and five more x are added. With no number the count is
  // 1; with no character to repeat, the sequence is passed on unchanged.
  if (text[end] == 'b' && !last.empty() &&
      params.find_first_not_of("0123456789") == std::string::npos) {
    const int count = params.empty() ? 1 : std::stoi(params);
    for (int k = 0; k < count; ++k) fed += last;
  } else if (text[end] == 'm' && params.find(':') != std::string::npos) {
    // Colour values as sub-parameters with an empty colour space
    // ("38:2::R:G:B"), which the emulator misreads, given as parameters
    // ("38;2;R;G;B").
    std::string plain = params;
    // Each pass shortens one double colon, so "38:2::10:20:30" becomes "38:2:10:20:30" and then,
    // below, "38;2;10;20;30".
    for (size_t colon; (colon = plain.find("::")) != std::string::npos;) {
      plain.erase(colon, 1);
    }
    for (char& c : plain) {
      if (c == ':') c = ';';
    }
    fed += "\x1b[" + plain + "m";
  } else {
    fed.append(text, at, end + 1 - at);
  }
  return end + 1;
}

}  // namespace

void PtySession::Feed(const char* bytes, size_t length) {
  output_.append(bytes, length);
  // Two things the emulator gets wrong are put in forms it reads right. Its
  // own REP (repeat the last character, ESC [ n b) leaves the cursor one
  // column too far at the end of a line, so that a following write in the
  // last column scrolls: repeats are spelt out here instead.
  // A sequence cut off at the end of the bytes waits for the rest.
  unfed_.append(bytes, length);
  std::string fed;
  size_t at = 0;
  while (at < unfed_.size()) {
    const auto byte = static_cast<unsigned char>(unfed_[at]);
    if (byte == 0x1b) {
      const size_t next = CopyEscape(unfed_, at, last_character_, fed);
      // Leaving `at` on the ESC keeps the cut-off sequence in unfed_, and the next call starts
      // again from there.
      if (next == std::string::npos) break;
      NoteSizeRequest(std::string_view(unfed_).substr(at, next - at));
      at = next;
      continue;
    }
    size_t size = 1;
    // The lead byte gives the length of the UTF-8 character: 0xC3 means 2 bytes, 0xE2 means 3 and
    // 0xF0 means 4. A character split between two reads waits below for its remaining bytes.
    if (byte >= 0xC0) size = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (at + size > unfed_.size()) break;
    // Control characters do not count as the last character, so a repeat after a line end still
    // finds the one before it.
    if (byte >= 0x20 && byte != 0x7f) last_character_ = unfed_.substr(at, size);
    fed.append(unfed_, at, size);
    at += size;
  }
  unfed_.erase(0, at);
  vterm_input_write(vterm_, fed.data(), fed.size());
}

// Only records the request, since Feed has not yet given the emulator the surrounding text; Pump
// acts on it after reading. The sequence has rows first, the pair columns first: ESC [ 8 ; 43 ; 80
// t is stored as (80, 43).
void PtySession::NoteSizeRequest(std::string_view sequence) {
  constexpr std::string_view kStart = "\x1b[8;";
  if (sequence.substr(0, kStart.size()) != kStart || sequence.back() != 't') {
    return;
  }
  const std::string numbers(
      sequence.substr(kStart.size(), sequence.size() - kStart.size() - 1));
  const size_t semicolon = numbers.find(';');
  if (semicolon == std::string::npos) return;
  size_request_.emplace(std::stoi(numbers.substr(semicolon + 1)),
                        std::stoi(numbers.substr(0, semicolon)));
}

bool PtySession::Pump(milliseconds timeout) {
  if (output_closed_) {
    Reap(false);
    // With nothing left to poll, this pause keeps WaitUntil from spinning while the program takes
    // its time to end.
    if (!exit_status_) (void)::poll(nullptr, 0, 5);  // a short sleep
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  bool got = false;
  if (ready > 0) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        Feed(buffer, static_cast<size_t>(n));
        got = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      output_closed_ = true;  // EIO: every holder of the terminal is gone
      break;
    }
  }
  if (size_request_ && options_.honour_size_request) {
    const auto [columns, rows] = *size_request_;
    size_request_.reset();
    TakeSize(columns, rows);
  }
  Reap(false);
  return got;
}

void PtySession::Drain() {
  while (Pump(milliseconds(0))) {
  }
}

// The status is collected once, and later calls return at the first test. The signal flag is kept
// apart because an exit with 128 + n and a death by signal n give the same status number.
void PtySession::Reap(bool block) {
  if (pid_ <= 0 || exit_status_) return;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (done == pid_) {
    exit_status_ = StatusOf(status);
    killed_by_signal_ = WIFSIGNALED(status);
  }
}

bool PtySession::WaitUntil(const std::function<bool()>& condition,
                           milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  Drain();
  for (;;) {
    if (Idle()) {
      // The program may have written its last output between the previous read and falling asleep,
      // so read once more before testing the condition.
      Drain();
      if (condition()) return true;
    }
    // The program is gone and its output is read, so nothing can change the answer any more.
    if (exit_status_ && output_closed_) return condition();
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left <= milliseconds(0)) return condition();
    // Short slices let Idle be asked again often: a program that goes to sleep without writing
    // does not wake the poll.
    Pump(std::min(left, milliseconds(5)));
  }
}

namespace {

// Whether the process or one of its descendants is running or runnable.
bool AnyRunning(pid_t root) {
  std::vector<pid_t> pending = {root};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    const std::string id = std::to_string(pid);
    std::string task = "/proc/";
    task += id;
    std::ifstream stat(task + "/stat");
    std::string text;
    std::getline(stat, text);
    // The state letter follows the name in parentheses, which may itself hold blanks or
    // parentheses, so the last ')' is the one that counts. In "12 (a) b) S 1" the state is S.
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= text.size()) {
      continue;  // gone
    }
    if (text[name_end + 2] == 'R') return true;
    task += "/task/";
    task += id;
    std::ifstream children(task + "/children");
    pid_t child = 0;
    while (children >> child) pending.push_back(child);
  }
  return false;
}

}  // namespace

bool PtySession::Idle() {
  // A program not started or already reaped counts as idle, so that WaitUntil goes on to test its
  // condition.
  if (pid_ <= 0 || exit_status_) return true;
  int unread = 0;
  if (::ioctl(master_, FIONREAD, &unread) == 0 && unread > 0) return false;
  // Keys sent but not read yet.
  const char* slave = ::ptsname(master_);
  if (slave != nullptr) {
    // Bytes typed but not yet read can be counted only on the program's side of the terminal.
    // O_NOCTTY keeps that terminal from becoming the test's own controlling terminal.
    const int fd = ::open(slave, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      int waiting = 0;
      const bool keys_waiting =
          ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
      ::close(fd);
      if (keys_waiting) return false;
    }
  }
  return !AnyRunning(pid_);
}

bool PtySession::WaitForRow(int row, std::string_view text,
                            milliseconds timeout) {
  return WaitUntil([&] { return Row(row).find(text) != std::string::npos; },
                   timeout);
}

bool PtySession::WaitForText(std::string_view text, milliseconds timeout) {
  return WaitUntil([&] { return FindRow(text) != 0; }, timeout);
}

// The exit alone is not enough: output may still wait in the terminal, or a descendant may hold it
// open. Both conditions are needed for the output to be complete.
std::optional<int> PtySession::WaitForExit(milliseconds timeout) {
  if (WaitUntil([&] { return exit_status_.has_value() && output_closed_; },
                timeout)) {
    return exit_status_;
  }
  return std::nullopt;
}

VTermScreenCell PtySession::CellAt(int column, int row) const {
  VTermScreenCell cell{};
  // libvterm counts from 0 and takes the row first, so column 1 of row 1 is {0, 0}.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

// The length counts columns, not bytes: one é adds two bytes to the result. Columns past the right
// edge are left out, and combining characters follow their base character.
std::string PtySession::Text(int column, int row, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= options_.columns; ++c) {
    const VTermScreenCell cell = CellAt(c, row);
    if (cell.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k] != 0; ++k) {
      text += Utf8(cell.chars[k]);
    }
  }
  return text;
}

std::string PtySession::Row(int row) const {
  return Text(1, row, options_.columns);
}

int PtySession::FindRow(std::string_view text) const {
  for (int row = 1; row <= options_.rows; ++row) {
    if (Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

bool PtySession::Reverse(int column, int row) const {
  return CellAt(column, row).attrs.reverse != 0;
}

bool PtySession::Bold(int column, int row) const {
  return CellAt(column, row).attrs.bold != 0;
}

CursorPosition PtySession::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return CursorPosition{pos.col + 1, pos.row + 1};
}

std::string PtySession::Dump() const {
  std::ostringstream out;
  out << "screen " << options_.columns << "x" << options_.rows
      << ", cursor at column " << Cursor().column << ", row " << Cursor().row
      << "\n";
  for (int row = 1; row <= options_.rows; ++row) {
    out << RowNumber(row) << "|" << Row(row) << "|\n";
  }
  out << "foreground / background ('.' is the terminal's default):\n";
  for (int row = 1; row <= options_.rows; ++row) {
    std::string fg;
    std::string bg;
    for (int c = 1; c <= options_.columns; ++c) {
      fg += HexDigit(Foreground(c, row));
      bg += HexDigit(Background(c, row));
    }
    // The three blanks stand for the row number and its separator, so each background digit sits
    // under the foreground digit of the same cell.
    out << RowNumber(row) << " " << fg << "\n   " << bg << "\n";
  }
  return out.str();
}

std::string PtySession::OutputAfterRestore() const {
  size_t start = 0;
  // Without any escape character, start stays 0 and the whole output counts as text.
  const size_t escape = output_.rfind('\x1b');
  if (escape != std::string::npos) {
    size_t i = escape + 1;
    if (i < output_.size() && output_[i] == '[') {
      ++i;
      while (i < output_.size() &&
             !(output_[i] >= 0x40 && output_[i] <= 0x7E)) {
        ++i;
      }
      ++i;
    } else if (i < output_.size() && output_[i] == ']') {
      while (i < output_.size() && output_[i] != '\a') ++i;
      ++i;
    } else if (i < output_.size() && std::string_view("()*+#").find(
                                         output_[i]) != std::string::npos) {
      // These sequences have one more byte after the introducer: for ESC ( B both '(' and 'B' are
      // skipped.
      i += 2;
    } else {
      ++i;
    }
    // A sequence cut off at the end of the output can carry i past it.
    start = std::min(i, output_.size());
  }
  std::string text;
  for (size_t i = start; i < output_.size(); ++i) {
    const char c = output_[i];
    if (c == '\r' && i + 1 < output_.size() && output_[i + 1] == '\n') {
      continue;
    }
    // The cast keeps bytes of 0x80 and up, which a signed char would make negative, so UTF-8 text
    // comes through whole.
    if (static_cast<unsigned char>(c) < 32 && c != '\n' && c != '\t') {
      continue;  // shift-in and the like
    }
    text += c;
  }
  return text;
}

}  // namespace talno::e2e
