/* The smallest full-screen ncurses program that starts as TALNO does: the
 * locale, a screen on the terminal, colours, the whole 80x25 screen filled
 * (a frame of text on a coloured ground), a prompt, one key read, and the
 * terminal given back. The start-up benchmark measures against it. */
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  init_pair(1, COLOR_WHITE, COLOR_BLUE);
  attrset(COLOR_PAIR(1));
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      mvaddch(row, column, row == 0 || row == 24 ? '=' : ' ');
    }
  }
  mvaddstr(21, 21, "Press any key to continue, or \"Q\" to exit:");
  refresh();
  getch();
  endwin();
  return 0;
}
