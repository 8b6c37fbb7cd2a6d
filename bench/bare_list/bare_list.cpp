// The yardstick of the pseudo-terminal comparison: about the least a curses
// pick list does. A framed screen, 200 items of which 18 show, the highlight
// moved with Up/Down (only the two lines that change are drawn again), a page
// with PgUp/PgDn, Enter or Esc to leave.
#include <curses.h>

#include <clocale>
#include <initializer_list>

namespace {

constexpr int kItems = 200, kShown = 18, kTop = 3;

void DrawItem(int item, int first, int chosen) {
  if (item == chosen) attron(A_REVERSE);
  mvprintw(kTop + item - first, 2, " %3d  ITEM %03d%*s", item + 1, item + 1, COLS - 18, "");
  if (item == chosen) attroff(A_REVERSE);
}

void DrawItems(int first, int chosen) {
  for (int i = first; i < first + kShown; ++i) DrawItem(i, first, chosen);
}

void DrawFrame() {
  box(stdscr, 0, 0);
  mvaddstr(0, (COLS - 6) / 2, " Pick ");
  mvaddstr(1, 2, "Choose one of 200 items");
  for (int row : {kTop - 1, kTop + kShown}) {
    mvaddch(row, 0, ACS_LTEE);
    mvhline(row, 1, ACS_HLINE, COLS - 2);
    mvaddch(row, COLS - 1, ACS_RTEE);
  }
  mvaddstr(kTop + kShown + 1, 2, "Up/Down move   PgUp/PgDn page   Enter choose   Esc leave");
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  curs_set(0);
  int chosen = 0, first = 0;
  DrawFrame();
  DrawItems(first, chosen);
  refresh();
  while (true) {
    int key = getch();
    int was = chosen, wasFirst = first;
    if (key == KEY_DOWN)
      chosen = Clamp(chosen + 1, 0, kItems - 1);
    else if (key == KEY_UP)
      chosen = Clamp(chosen - 1, 0, kItems - 1);
    else if (key == KEY_NPAGE) {
      chosen = Clamp(chosen + kShown, 0, kItems - 1);
      first = Clamp(first + kShown, 0, kItems - kShown);
    } else if (key == KEY_PPAGE) {
      chosen = Clamp(chosen - kShown, 0, kItems - 1);
      first = Clamp(first - kShown, 0, kItems - kShown);
    } else if (key == '\n' || key == '\r' || key == KEY_ENTER || key == 27 || key == ERR) {
      break;
    }
    if (chosen < first) first = chosen;
    if (chosen >= first + kShown) first = chosen - kShown + 1;
    if (first != wasFirst) {
      DrawItems(first, chosen);
    } else if (chosen != was) {
      DrawItem(was, first, chosen);
      DrawItem(chosen, first, chosen);
    }
    refresh();
  }
  endwin();
  return 0;
}
