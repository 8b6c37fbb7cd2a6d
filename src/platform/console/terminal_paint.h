// Video memory turned into terminal output: only what differs from what the
// terminal already shows, in the fewest bytes the terminal type's codes allow.
// Writes into a string, so the terminal console and the byte benchmark share it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/terminal_profile.h"
#include "platform/video/video.h"

// How the terminal renders one DOS attribute: colour numbers (-1 none) and
// the attributes that have to be turned on.
struct TermPen {
  int8_t fg = -1, bg = -1;
  bool bold = false, blink = false, rev = false;
  bool operator==(const TermPen&) const = default;
};

// The terminal's codes as the painter sends them, made from its profile.
struct PaintCodes {
  std::string cup;                    // cursor_address (row, column)
  std::string hpa, cuf, cub1;         // column address, right by n, left by one; empty when none
  std::string clear;                  // clears the screen, cursor home
  std::string reset;                  // all attributes off
  std::string ech;                    // erase n cells, kept only where erasing takes the pen's colour (bce)
  std::string rep;                    // repeat a character n times
  bool repAnyGlyph = false;           // rep writes the character, then repeats the last glyph: so
                                      // it also serves glyphs of more than one byte
  std::string smir, rmir, ich, ich1;  // insert mode; insert blanks
  bool cornerScrolls = false;         // writing the bottom-right cell scrolls (am without xenl)
  std::string hide, normal, block;
  std::string normalFromBlock;  // normal shape again after a block cursor
  std::string beep;
  // As the profile says; made again once the terminal has answered the glyph
  // question.
  bool utf8 = true, wideAmbiguous = false, repNonAscii = false;
  // The pen of each DOS attribute, and the codes that turn its parts on.
  TermPen pens[256];
  std::string fgCode[16], bgCode[8], boldCode, blinkCode, revCode;
  bool sgrMerge = false;  // every part is CSI n m: several go in one sequence
  // Attributes that look the same: on any glyph, and on a blank cell (where
  // the foreground does not show). The lowest attribute stands for its class.
  uint8_t inkClass[256], blankClass[256];
  // The codes with a count of cells (1-80) or a column, worked out when first
  // needed: a paint asks for the same few again and again.
  mutable std::string hpaAt[kScreenCols], cufBy[kScreenCols + 1], echBy[kScreenCols + 1],
      repTailBy[kScreenCols + 1];
};

// The codes for the terminal the profile describes; made again when the
// profile learns more (the answer to the glyph question).
void LoadPaintCodes(PaintCodes& codes, const TerminalProfile& profile);

// What the terminal shows, as far as it is known.
struct PaintState {
  uint16_t cells[kScreenRows * kScreenCols] = {};
  bool known = false;       // false: the next paint clears the terminal and draws every cell
  int pen = -1;             // attribute byte in force; -1 unknown, -2 all attributes off
  int col = -1, row = -1;   // terminal cursor in screen cells (0-based), -1 unknown
  int shape = -1;           // CursorShape shown, -1 unknown
  bool blockStyle = false;  // a block cursor style was set and not put back
  // Set by the console for the terminal's size:
  int top = 0;               // screen rows above the terminal's first row (1 on 24 rows)
  bool lastIsCorner = true;  // the screen's bottom-right cell is the terminal's
};

// Forgets pen, cursor and shape (after someone else wrote to the terminal
// and the cursor style was put back); with redraw also the cells.
void ForgetTerminal(PaintState& state, bool redraw);

// Appends what brings the terminal from state to the picture in screen
// (cells, cursor position and shape).
void PaintScreen(const PaintCodes& codes, PaintState& state, const VideoState& screen, std::string& out);
// Appends CP437 text at a 1-based cell of the screen in attr, straight over
// what the terminal shows, cut at column 80.
void PaintOverlay(const PaintCodes& codes, PaintState& state, int col, int row, std::string_view text,
                  uint8_t attr, std::string& out);
// What sets attribute to from the pen from (as PaintState::pen).
std::string PenChange(const PaintCodes& codes, int from, int to);
// Cursor to a 0-based cell of the terminal.
std::string CursorTo(const PaintCodes& codes, int col, int row);
// The question of glyph width (and, where rep could serve other glyphs, of
// their repeat), asked at the cursor: a line glyph, a repeat of it twice,
// then the cursor position request. Each answer gives another column.
std::string GlyphQuestion(const PaintCodes& codes);
// Takes the column of the answer into the profile (the codes are then made
// again from it); true when glyphs of ambiguous width turned out two cells
// wide.
bool TakeGlyphAnswer(TerminalProfile& profile, int col);
// A parameterised string of the terminal type (cap, as TerminfoString gives
// it) with two numbers, as tiparm formats it; empty for an empty cap.
std::string FormatCap(const std::string& cap, int a, int b);
