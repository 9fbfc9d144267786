/*
 * Keeps a screen model and a typed-line buffer between the callers and the terminal. Writes change
 * the model and then hand it to the terminal, while cursor moves and colour changes touch the
 * model alone until a later call passes it on. Text reads take characters from one shared buffer,
 * and a new line is collected only once that is used up, so what one read leaves the next one
 * gets. Key reads go straight to the terminal and bypass the buffer.
 */
#include "platform/terminal/console.h"

#include <optional>

#include "platform/terminal/line_editor.h"

namespace talno {
namespace {

constexpr size_t kTokenLength = 32;  // characters of a number that count

// The cast keeps bytes above 127 from counting as separators where char is signed and they would
// be negative.
bool IsSeparator(char c) { return static_cast<uint8_t>(c) <= 32; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An optional sign, then decimal digits or "$" and hexadecimal digits. A
// value outside the 16-bit range is refused like a malformed one rather than
// wrapped.
std::optional<int16_t> ParseTypedInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (!token.empty() && token[0] == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) return std::nullopt;
  // The negative side reaches one further: "-$8000" gives -32768, but "$8000" and "32768" are
  // refused.
  const long limit = negative ? 32768 : 32767;
  long value = 0;
  for (char c : token) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * base + digit;
    // Tested at each digit, so value stays small enough that the next multiplication cannot
    // overflow.
    if (value > limit) return std::nullopt;
  }
  return static_cast<int16_t>(negative ? -value : value);
}

}  // namespace

Console::Console(Terminal& terminal, IoStatus& io)
    : terminal_(terminal), io_(io) {}

void Console::ClrScr() {
  screen_.Clear();
  terminal_.Changed(screen_);
}

void Console::GotoXY(int column, int row) { screen_.MoveCursor(column, row); }

void Console::TextColor(int colour) { screen_.SetForeground(colour); }

void Console::TextBackground(int colour) { screen_.SetBackground(colour); }

void Console::Write(std::string_view text) {
  Check(io_);
  screen_.Write(text);
  terminal_.Changed(screen_);
}

void Console::WriteLn(std::string_view text) {
  Check(io_);
  screen_.Write(text);
  screen_.LineEnd();
  terminal_.Changed(screen_);
}

uint8_t Console::ReadKey() { return terminal_.ReadKey(screen_); }

std::optional<uint8_t> Console::ReadKeyOrReadable(int watched_fd) {
  return terminal_.ReadKeyOrReadable(screen_, watched_fd);
}

std::string Console::ReadLine(size_t max_length) {
  Check(io_);
  // The line end counts as waiting text: after a line is read to its CR, another ReadLine without
  // SkipLine returns an empty string instead of collecting.
  if (!TypedTextWaiting()) CollectLine();
  std::string text;
  while (TypedTextWaiting() && pending_[position_] != '\r' &&
         text.size() < max_length) {
    text += pending_[position_++];
  }
  return text;
}

void Console::SkipLine() {
  if (io_.Pending()) return;
  while (TypedTextWaiting()) {
    if (pending_[position_++] == '\n') break;
  }
}

std::string Console::ReadLn(size_t max_length) {
  std::string text = ReadLine(max_length);
  SkipLine();
  return text;
}

int16_t Console::ReadInt() {
  if (io_.Pending()) return 0;
  // An empty typed line holds only CR LF, which is skipped as separators, so the loop collects
  // again.
  for (;;) {
    while (TypedTextWaiting() && IsSeparator(pending_[position_])) ++position_;
    if (TypedTextWaiting()) break;
    CollectLine();
  }
  std::string token;
  while (TypedTextWaiting() && !IsSeparator(pending_[position_])) {
    // Characters past the limit are consumed but dropped, so they cannot turn up as the next
    // token.
    if (token.size() < kTokenLength) token += pending_[position_];
    ++position_;
  }
  const std::optional<int16_t> value = ParseTypedInteger(token);
  if (!value) {
    io_.Fail(kInvalidNumericFormat);
    return 0;
  }
  return *value;
}

void Console::SetLineBuffer(size_t capacity) {
  capacity_ = capacity;
  pending_.clear();
  position_ = 0;
  previous_.clear();
}

void Console::Pause(int milliseconds) {
  terminal_.Pause(milliseconds, screen_);
}

void Console::CollectLine() {
  // The two characters held back are for CR LF: 128 gives 126. Below 2 the unsigned subtraction
  // would wrap to a huge length.
  const size_t max_chars = capacity_ > 2 ? capacity_ - 2 : 0;
  previous_ = CollectTypedLine(terminal_, screen_, max_chars, previous_);
  pending_ = previous_ + "\r\n";
  position_ = 0;
}

}  // namespace talno
