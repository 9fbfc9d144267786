// A terminal for tests: keys come from a script, pauses are recorded, and a
// read past the end of the script stops the screen under test.
#ifndef TALNO_TESTS_SUPPORT_SCRIPTED_TERMINAL_H_
#define TALNO_TESTS_SUPPORT_SCRIPTED_TERMINAL_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal.h"

namespace talno::testing {

// Thrown when the screen waits for a key that the script does not hold.
struct ScriptEnded {};

// Key codes as the console receives them.
inline constexpr char kEnter[] = "\r";
inline constexpr char kEsc[] = "\x1b";
inline constexpr char kBackspace[] = "\b";
// A key without a character code: 0, then its scan code.
std::string Extended(uint8_t scan_code);

class ScriptedTerminal : public Terminal {
 public:
  // Appends keys to the script; every byte is one key code.
  void Type(std::string_view keys);
  size_t keys_left() const { return keys_.size(); }

  uint8_t ReadKey(const ScreenModel& screen) override;
  void Pause(int milliseconds, const ScreenModel& screen) override;

  // Every pause asked for, in milliseconds.
  const std::vector<int>& pauses() const { return pauses_; }
  int keys_read() const { return keys_read_; }
  // Called before each key is handed out, with the count of keys read so
  // far: lets a test change the world (a printer coming on line) at a key.
  std::function<void(int keys_read)> before_key;

 private:
  std::deque<uint8_t> keys_;
  std::vector<int> pauses_;
  int keys_read_ = 0;
};

}  // namespace talno::testing

#endif  // TALNO_TESTS_SUPPORT_SCRIPTED_TERMINAL_H_
