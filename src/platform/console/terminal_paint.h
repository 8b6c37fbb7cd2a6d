// Video memory turned into terminal output: only what differs from what the
// terminal already shows, in the codes of the terminal type. Writes into a
// string, so the terminal console and the byte benchmark share it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video/video.h"

struct PaintCodes {
  std::string cup;              // terminfo cursor_address (row, column)
  std::string clear;            // clears the screen, cursor home
  std::string reset;            // all attributes off
  std::string pen[256];         // DOS attribute byte -> codes that set it from any state
  std::string hide, normal, block;
  std::string normalFromBlock;  // normal shape again after a block cursor
  std::string beep;
  std::string leaveAltScreen;   // terminfo rmcup, empty where there is none
  int colours = 0;              // tigetnum("colors"), 0 when the terminal has none
  bool utf8 = true;             // glyphs as UTF-8, else ASCII look-alikes
  // The terminal gives glyphs of ambiguous width two cells: those get their
  // ASCII look-alikes, so that every row keeps its 80 cells.
  bool wideAmbiguous = false;
};

// The codes of the terminal type loaded by setupterm. False with a one-line
// reason when that terminal cannot place the cursor.
bool LoadPaintCodes(PaintCodes& codes, bool utf8, std::string& error);

// What the terminal shows, as far as it is known.
struct PaintState {
  uint16_t cells[kScreenRows * kScreenCols] = {};
  bool known = false;       // false: the next paint clears the terminal and draws every cell
  int pen = -1;             // attribute byte in force, -1 unknown
  int col = -1, row = -1;   // terminal cursor (0-based), -1 unknown
  int shape = -1;           // CursorShape shown, -1 unknown
  bool blockStyle = false;  // a block cursor style was set and not put back
};

// Forgets pen, cursor and shape (after someone else wrote to the terminal
// and the cursor style was put back); with redraw also the cells.
void ForgetTerminal(PaintState& state, bool redraw);

// Appends what brings the terminal from state to the picture in screen
// (cells, cursor position and shape).
void PaintScreen(const PaintCodes& codes, PaintState& state, const VideoState& screen,
                 std::string& out);
// Appends CP437 text at a 1-based cell in attr, straight over what the
// terminal shows, cut at column 80.
void PaintOverlay(const PaintCodes& codes, PaintState& state, int col, int row,
                  std::string_view text, uint8_t attr, std::string& out);
// Cursor to a 0-based cell.
std::string CursorTo(const PaintCodes& codes, int col, int row);
// A string capability of the terminal type loaded, without padding; empty
// when the type has none.
std::string TerminfoString(const char* name);
