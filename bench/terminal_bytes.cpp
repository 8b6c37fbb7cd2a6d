// Bytes the terminal console sends: a full repaint of a list screen, and the
// change of one 20-character line (the pick bar moving on). Fails when that
// line costs 100 bytes or more.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/console/terminal_paint.h"
#include "platform/video/video.h"
#include "screen/window.h"

namespace {

void ListScreen() {
  ResetVideo();
  SetWindow(1, 1, kScreenCols, kScreenRows);
  OpenFrame(1, 1, 80, 24, kBanner, 0x4F, 0x0F, 2);
  PaintBackdrop();
  OpenFrame(20, 5, 61, 20, " RUN MENU ", 0x4F, 0x0F, 1);
  for (int row = 1; row <= 14; ++row) {
    char item[48];
    std::snprintf(item, sizeof item, " Program number %-3d  ", row);
    FastWriteAt(1, row, item, 0x07);
  }
  FastWriteAt(1, 3, " Program number 3    ", 0x4F);
  SetWindow(1, 1, kScreenCols, kScreenRows);
  FastWriteAt(1, 25, "\x18\x19\x1a\x1b\xc4\xd9 = Select/Move; ESC; Alt E=Edit; Alt D=Delete; Alt S=Setup ", 0x4F);
}

}  // namespace

int main_old() {
  int err = 0;
  if (setupterm("xterm-256color", STDOUT_FILENO, &err) != OK) {
    std::fprintf(stderr, "bench_terminal_bytes: no terminfo entry for xterm-256color\n");
    return 2;
  }
  PaintCodes codes;
  std::string error;
  if (!LoadPaintCodes(codes, true, error)) {
    std::fprintf(stderr, "bench_terminal_bytes: %s\n", error.c_str());
    return 2;
  }
  ListScreen();
  PaintState state;
  std::string full;
  PaintScreen(codes, state, Video, full);

  // The bar moves from item 3 to item 4: two 20-character lines change, so
  // one line is half of it.
  for (int col = 21; col <= 40; ++col) {
    CellAt(col - 1, 7) = uint16_t(0x0700 | (CellAt(col - 1, 7) & 0xFF));
    CellAt(col - 1, 8) = uint16_t(0x4F00 | (CellAt(col - 1, 8) & 0xFF));
  }
  std::string moved;
  PaintScreen(codes, state, Video, moved);

  // One line of new text in place.
  for (int col = 21; col <= 40; ++col) CellAt(col - 1, 12) = uint16_t(0x0700 | ('a' + col % 26));
  std::string line;
  PaintScreen(codes, state, Video, line);

  std::printf("full 80x25 repaint:        %6zu bytes\n", full.size());
  std::printf("pick bar moved (2 lines):  %6zu bytes\n", moved.size());
  std::printf("one 20-character line:     %6zu bytes\n", line.size());
  if (line.size() >= 100 || moved.size() >= 200) {
    std::printf("FAIL: a 20-character line must cost less than 100 bytes\n");
    return 1;
  }
  return 0;
}
