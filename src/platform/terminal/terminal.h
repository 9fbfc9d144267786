// What the console needs from the device in front of the user: keys, time,
// and a place to show the screen. The real one is the ncurses front end; the
// tests use a scripted one.
#ifndef TALNO_PLATFORM_TERMINAL_TERMINAL_H_
#define TALNO_PLATFORM_TERMINAL_TERMINAL_H_

#include <cstdint>
#include <optional>

#include "platform/terminal/screen_model.h"

namespace talno {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows `screen`, then waits for one key code (0 to 255). A key without a
  // character code gives 0 on this call and its scan code on the next.
  virtual uint8_t ReadKey(const ScreenModel& screen) = 0;
  // ReadKey that also stops waiting, giving nullopt, when `watched_fd`
  // becomes readable before a key comes (a folder watch: files changed).
  // Whoever owns the descriptor drains it. A front end that cannot wait on
  // it just reads a key.
  virtual std::optional<uint8_t> ReadKeyOrReadable(const ScreenModel& screen,
                                                   int watched_fd) {
    (void)watched_fd;
    return ReadKey(screen);
  }
  // Shows `screen`, then waits `milliseconds` without reading keys.
  virtual void Pause(int milliseconds, const ScreenModel& screen) = 0;
  // Called after output; a front end may repaint now and then, never on
  // every call.
  virtual void Changed(const ScreenModel& screen) { (void)screen; }
};

}  // namespace talno

#endif  // TALNO_PLATFORM_TERMINAL_TERMINAL_H_
