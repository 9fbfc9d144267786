// One key as the full-screen editors take it: a character code, or a scan
// code for a key without one (F1, the arrows, Del, ...).
#ifndef TALNO_UI_KEYS_H_
#define TALNO_UI_KEYS_H_

#include <cstdint>
#include <optional>

#include "platform/terminal/console.h"

namespace talno {

namespace scan {
inline constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF7 = 65, kF8 = 66;
inline constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75,
                         kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81,
                         kDel = 83;
}  // namespace scan

inline constexpr uint8_t kKeyEnter = 13, kKeyEsc = 27, kKeyBackspace = 8,
                         kKeyTab = 9;

struct Key {
  uint8_t code = 0;  // the character code; 0 for a key without one
  uint8_t scan = 0;  // the scan code when code is 0
  bool Is(uint8_t scan_code) const { return code == 0 && scan == scan_code; }
  // A character that may stand in a text: not a control code.
  bool Printable() const { return code >= 32; }
};

// Waits for one key, reading the scan code after a 0.
Key ReadFullKey(Console& console);
// The same, or nullopt when `watched_fd` (a folder watch) becomes readable
// before a key comes.
std::optional<Key> ReadFullKeyOrReadable(Console& console, int watched_fd);

}  // namespace talno

#endif  // TALNO_UI_KEYS_H_
