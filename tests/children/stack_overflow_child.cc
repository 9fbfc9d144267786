// A program that takes its terminal into raw mode as the full-screen program
// does, arms the crash restore with the modes it found, says "raw" and then
// overflows its stack. The crash handler must put the modes back and end it
// with SIGSEGV.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/signals.h"

namespace {

// Always true, but the compiler cannot know it.
volatile bool go_deeper = true;

// Recursion the compiler cannot turn into a loop: each frame keeps a block
// it reads after the call. Overflowing the stack is its point.
// NOLINTNEXTLINE(misc-no-recursion)
[[gnu::noinline]] int Deeper(int depth) {
  volatile char block[512];
  block[0] = static_cast<char>(depth);
  if (!go_deeper) return block[0];
  return Deeper(depth + 1) + block[0];
}

}  // namespace

int main() {
  talno::InstallSignalHandlers();
  termios cooked{};
  if (::tcgetattr(STDIN_FILENO, &cooked) != 0) return 2;
  termios raw = cooked;
  ::cfmakeraw(&raw);
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 2;
  talno::SetCrashRestore(STDOUT_FILENO, cooked, "\x1b[?25h");
  if (std::fputs("raw\r\n", stdout) < 0 || std::fflush(stdout) != 0) return 2;
  return Deeper(0);
}
