// The text console as the screens use it: screen writes in the current
// colours, one-key reads, the typed-line buffer with its line editing, integer
// reading from typed text, and the pause.
#ifndef TALNO_PLATFORM_TERMINAL_CONSOLE_H_
#define TALNO_PLATFORM_TERMINAL_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_status.h"
#include "platform/terminal/screen_model.h"
#include "platform/terminal/terminal.h"

namespace talno {

class Console {
 public:
  static constexpr size_t kDefaultLineBuffer = 128;

  Console(Terminal& terminal, IoStatus& io);

  // Screen operations. These take place even while a failure is pending.
  void ClrScr();
  void GotoXY(int column, int row);
  void TextColor(int colour);
  void TextBackground(int colour);

  // Checked writes: a pending failure ends the program (RuntimeError).
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});

  // Waits for one key without echo (0, then the scan code, for a key without
  // a character code).
  uint8_t ReadKey();
  // ReadKey, or nullopt when `watched_fd` becomes readable first.
  std::optional<uint8_t> ReadKeyOrReadable(int watched_fd);

  // Checked: the characters of the current typed line up to its end, at most
  // `max_length`; collects a new line from the keyboard (echoed, with line
  // editing) when no typed text is waiting. The rest stays waiting.
  std::string ReadLine(size_t max_length = 255);
  // Discards what remains of the current typed line, its line end included.
  // Like every text read it does nothing while a failure is pending, so it
  // may follow a tested read.
  void SkipLine();
  // ReadLine followed by SkipLine, as the screens read a line.
  std::string ReadLn(size_t max_length = 255);

  // Tested: skips blanks and line ends (collecting new lines as needed) and
  // reads one token. A token that is not a 16-bit integer gives 0 and sets
  // the status to 106. What follows the token stays waiting.
  int16_t ReadInt();

  // Replaces the typed-line buffer: a line holds capacity - 2 characters.
  // Discards any typed text not read yet, and the line typed before (a new
  // buffer holds nothing to bring back).
  void SetLineBuffer(size_t capacity);
  size_t line_buffer() const { return capacity_; }

  void Pause(int milliseconds);

  const ScreenModel& screen() const { return screen_; }
  IoStatus& io() { return io_; }

 private:
  // Collects one typed line into pending_ (with its CR LF), echoing it; it
  // becomes the line typed before.
  void CollectLine();
  bool TypedTextWaiting() const { return position_ < pending_.size(); }

  Terminal& terminal_;
  IoStatus& io_;
  ScreenModel screen_;
  size_t capacity_ = kDefaultLineBuffer;
  std::string pending_;   // the current typed line and its CR LF
  size_t position_ = 0;   // next character of pending_ to be read
  std::string previous_;  // the line typed before, for Ctrl-D and Ctrl-F
};

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_CONSOLE_H_
