#include "platform/terminal/line_editor.h"

#include <cstdint>
#include <vector>

namespace talno {
namespace {

constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlD = 4;
constexpr uint8_t kCtrlF = 6;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCtrlS = 19;
constexpr uint8_t kEsc = 27;

bool Printable(uint8_t key) { return key >= 32; }

class LineEditor {
 public:
  LineEditor(Terminal& terminal, ScreenModel& screen, size_t max_chars,
             std::string_view previous)
      : terminal_(terminal),
        screen_(screen),
        max_chars_(max_chars),
        previous_(previous) {}

  std::string Collect() {
    for (;;) {
      const uint8_t key = terminal_.ReadKey(screen_);
      switch (key) {
        case 0: {
          // A key without a character code: its scan code follows and types
          // like a character when it is printable.
          const uint8_t scan = terminal_.ReadKey(screen_);
          if (Printable(scan)) Add(scan);
          break;
        }
        case kEnter:
          screen_.LineEnd();
          return line_;
        case kBackspace:
        case kCtrlS:
          EraseLast();
          break;
        case kEsc:
        case kCtrlA:
          while (!line_.empty()) EraseLast();
          break;
        case kCtrlD:
          RecallNext();
          break;
        case kCtrlF:
          while (RecallNext()) {
          }
          break;
        default:
          if (Printable(key)) Add(key);
          break;
      }
    }
  }

 private:
  // Where a character was echoed, and how many rows had scrolled by then, so
  // that its echo can be found again after later wraps and scrolls.
  struct Echo {
    int column;
    int row;
    uint64_t scrolls;
  };

  bool Add(uint8_t ch) {
    if (line_.size() >= max_chars_) return false;
    echoes_.push_back({screen_.cursor_column(), screen_.cursor_row(),
                       screen_.scroll_count()});
    screen_.Put(ch);
    line_ += static_cast<char>(ch);
    return true;
  }

  // Brings back the character of the line typed before at the current
  // length; false when there is none or the line is full.
  bool RecallNext() {
    if (line_.size() >= previous_.size()) return false;
    return Add(static_cast<uint8_t>(previous_[line_.size()]));
  }

  void EraseLast() {
    if (line_.empty()) return;
    const Echo echo = echoes_.back();
    echoes_.pop_back();
    line_.pop_back();
    const int row =
        echo.row - static_cast<int>(screen_.scroll_count() - echo.scrolls);
    if (row < 1) {
      // The echo has scrolled off the top; the cursor goes as far up as it
      // can.
      screen_.MoveCursor(1, 1);
      return;
    }
    screen_.Blank(echo.column, row);
    screen_.MoveCursor(echo.column, row);
  }

  Terminal& terminal_;
  ScreenModel& screen_;
  const size_t max_chars_;
  const std::string_view previous_;
  std::string line_;
  std::vector<Echo> echoes_;
};

}  // namespace

std::string CollectTypedLine(Terminal& terminal, ScreenModel& screen,
                             size_t max_chars, std::string_view previous) {
  return LineEditor(terminal, screen, max_chars, previous).Collect();
}

}  // namespace talno
