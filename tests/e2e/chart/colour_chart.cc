// A chart of every PC text colour on every background, drawn through the real
// terminal layer as the program draws its screens: row 1 + background, the
// letter X at column 1 + 3 * text colour; the rest of the screen light grey,
// as most of the program's screens are. It waits for a key and ends, so that
// the end-to-end tests can read each cell through the pseudo-terminal in
// every colour form.
#include <clocale>
#include <cstdio>

#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/screen_model.h"

int main() {
  (void)std::setlocale(LC_ALL, "");  // the C locale is a fine fallback
  try {
    talno::NcursesTerminal terminal(stdin, stdout);
    talno::ScreenModel screen;
    screen.SetBackground(7);
    screen.Clear();
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 16; ++foreground) {
        screen.MoveCursor(1 + 3 * foreground, 1 + background);
        screen.SetForeground(foreground);
        screen.SetBackground(background);
        screen.Write("X");
      }
    }
    screen.MoveCursor(1, 10);
    terminal.ReadKey(screen);
    terminal.Restore(&screen);
  } catch (const talno::TerminalUnusable& error) {
    (void)std::fprintf(stderr, "talno: %s\n", error.what());
    return 1;
  }
  return 0;
}
