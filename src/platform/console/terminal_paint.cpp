#include "platform/console/terminal_paint.h"

#include <curses.h>
#include <term.h>

#include "platform/console/wide_glyphs.h"
#include "platform/text/text.h"

namespace {

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
const int kDosToTerm[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ASCII look-alikes of code page 437 for terminals without UTF-8.
const char kAsciiLow[] = " oo****.ooomfdd*><|!PS_|^v><L-^v";
const char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"  // 80-AF letters and signs
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"  // B0-DF shades, lines, blocks
    "aBGpSsmtFTOd8fen=+><()/~o..Vn2# ";                 // E0-FF Greek and maths
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129, "one look-alike per code");

std::string Cap(const char* name) {
  const char* s = tigetstr(name);
  if (!s || s == reinterpret_cast<const char*>(-1)) return {};
  // Drop terminfo padding ("$<5>"): nothing here runs at a speed that needs it.
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (*q && *q != '>') ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Param(const std::string& cap, int a) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a);
  return s ? std::string(s) : std::string();
}

bool AsUtf8(const PaintCodes& codes, uint8_t ch) {
  return codes.utf8 && !(codes.wideAmbiguous && AmbiguousWidth(ch));
}

void AppendGlyph(const PaintCodes& codes, uint8_t ch, std::string& out) {
  if (AsUtf8(codes, ch)) {
    AppendUtf8(out, Cp437ToUnicode(ch));
    return;
  }
  if (ch < 0x20) out += kAsciiLow[ch];
  else if (ch < 0x7F) out += char(ch);
  else if (ch == 0x7F) out += '^';
  else out += kAsciiHigh[ch - 0x80];
}

size_t GlyphBytes(const PaintCodes& codes, uint8_t ch) {
  if (!AsUtf8(codes, ch)) return 1;
  char32_t u = Cp437ToUnicode(ch);
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// Moves the terminal cursor to (col, row). Where the cursor stands a little to
// the left on the same row and the cells between are right and in the pen in
// force, writing them again is shorter than a cursor address.
void MoveTo(const PaintCodes& codes, PaintState& state, const VideoState& screen, int col, int row,
            std::string& out) {
  if (state.row == row && state.col == col) return;
  std::string cup = CursorTo(codes, col, row);
  if (state.known && state.row == row && state.col >= 0 && state.col < col) {
    size_t bytes = 0;
    bool fits = true;
    for (int c = state.col; c < col && fits; ++c) {
      uint16_t cell = screen.cells[row * kScreenCols + c];
      fits = (cell >> 8) == state.pen && state.cells[row * kScreenCols + c] == cell;
      bytes += GlyphBytes(codes, uint8_t(cell));
    }
    if (fits && bytes <= cup.size()) {
      for (int c = state.col; c < col; ++c) AppendGlyph(codes, uint8_t(screen.cells[row * kScreenCols + c]), out);
      state.col = col;
      return;
    }
  }
  out += cup;
  state.col = col;
  state.row = row;
}

// Writes one cell at the cursor; the cursor moves on, and past column 80 its
// place is not known (terminals differ in when they wrap).
void PutCell(const PaintCodes& codes, PaintState& state, uint16_t cell, std::string& out) {
  int attr = cell >> 8;
  if (state.pen != attr) {
    out += codes.pen[attr];
    state.pen = attr;
  }
  AppendGlyph(codes, uint8_t(cell), out);
  if (state.row >= 0 && state.col >= 0) state.cells[state.row * kScreenCols + state.col] = cell;
  if (++state.col >= kScreenCols) state.col = state.row = -1;
}

std::string PenCodes(const PaintCodes& codes, const std::string& setaf, const std::string& setab,
                     const std::string& bold, const std::string& blink, const std::string& rev,
                     int attr) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  std::string s = codes.reset;
  if (codes.colours >= 8 && !setaf.empty() && !setab.empty()) {
    if (fg >= 8 && codes.colours >= 16) {
      s += Param(setaf, kDosToTerm[fg & 7] + 8);
    } else {
      if (fg >= 8) s += bold;
      s += Param(setaf, kDosToTerm[fg & 7]);
    }
    s += Param(setab, kDosToTerm[bg]);
  } else {
    // No colours: a light background reads as reverse, a bright foreground as bold.
    if (bg != 0) s += rev;
    if (fg >= 8) s += bold;
  }
  if (attr & 0x80) s += blink;
  return s;
}

}  // namespace

bool LoadPaintCodes(PaintCodes& codes, bool utf8, std::string& error) {
  codes = PaintCodes();
  codes.utf8 = utf8;
  codes.cup = Cap("cup");
  if (codes.cup.empty() || tigetflag("hc") > 0 || tigetflag("gn") > 0) {
    error = "this terminal type cannot place the cursor";
    return false;
  }
  codes.clear = Cap("clear");
  if (codes.clear.empty()) codes.clear = CursorTo(codes, 0, 0) + Cap("ed");
  codes.reset = Cap("sgr0");
  int colours = tigetnum("colors");
  codes.colours = colours > 0 ? colours : 0;
  std::string setaf = Cap("setaf"), setab = Cap("setab"), bold = Cap("bold"), blink = Cap("blink"),
              rev = Cap("rev");
  for (int a = 0; a < 256; ++a) codes.pen[a] = PenCodes(codes, setaf, setab, bold, blink, rev, a);
  codes.hide = Cap("civis");
  codes.normal = Cap("cnorm");
  std::string ss = Cap("Ss");
  if (!ss.empty()) {
    codes.block = Param(ss, 2) + codes.normal;  // steady block
    codes.normalFromBlock = Param(ss, 0) + codes.normal;
  } else {
    std::string vis = Cap("cvvis");
    codes.block = vis.empty() ? codes.normal : vis;
    codes.normalFromBlock = codes.normal;
  }
  codes.leaveAltScreen = Cap("rmcup");
  codes.beep = Cap("bel");
  if (codes.beep.empty()) codes.beep = "\a";
  return true;
}

std::string TerminfoString(const char* name) { return Cap(name); }

std::string CursorTo(const PaintCodes& codes, int col, int row) {
  const char* s = tiparm(codes.cup.c_str(), row, col);
  return s ? std::string(s) : std::string();
}

void ForgetTerminal(PaintState& state, bool redraw) {
  state.pen = -1;
  state.col = state.row = -1;
  state.shape = -1;
  state.blockStyle = false;
  if (redraw) state.known = false;
}

void PaintScreen(const PaintCodes& codes, PaintState& state, const VideoState& screen,
                 std::string& out) {
  int shape = int(screen.shape);
  if (screen.shape == CursorShape::Hidden && state.shape != shape) {
    out += codes.hide;  // before the cells, so it does not wander over them
    state.shape = shape;
  }
  bool all = !state.known;
  if (all) {
    out += codes.reset;
    out += codes.clear;
    int shown = state.shape;
    bool block = state.blockStyle;
    ForgetTerminal(state, false);
    state.shape = shown;  // neither code touches the cursor's look
    state.blockStyle = block;
    state.col = state.row = 0;  // clearing homes the cursor
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      uint16_t cell = screen.cells[row * kScreenCols + col];
      if (!all && state.cells[row * kScreenCols + col] == cell) continue;
      MoveTo(codes, state, screen, col, row, out);
      PutCell(codes, state, cell, out);
    }
  }
  state.known = true;
  if (screen.shape == CursorShape::Hidden) {
    // A terminal that cannot hide the cursor gets it parked in the last cell,
    // away from every field and list.
    if (codes.hide.empty() && (state.col != kScreenCols - 1 || state.row != kScreenRows - 1)) {
      out += CursorTo(codes, kScreenCols - 1, kScreenRows - 1);
      state.col = kScreenCols - 1;
      state.row = kScreenRows - 1;
    }
    return;
  }
  int cx = screen.curX < kScreenCols ? screen.curX : kScreenCols - 1;
  int cy = screen.curY < kScreenRows ? screen.curY : kScreenRows - 1;
  if (state.col != cx || state.row != cy) {
    out += CursorTo(codes, cx, cy);
    state.col = cx;
    state.row = cy;
  }
  if (state.shape != shape) {
    if (screen.shape == CursorShape::Block) out += codes.block;
    else out += state.blockStyle ? codes.normalFromBlock : codes.normal;
    state.blockStyle = screen.shape == CursorShape::Block;
    state.shape = shape;
  }
}

void PaintOverlay(const PaintCodes& codes, PaintState& state, int col, int row,
                  std::string_view text, uint8_t attr, std::string& out) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols || text.empty()) return;
  out += CursorTo(codes, col - 1, row - 1);
  state.col = col - 1;
  state.row = row - 1;
  for (size_t i = 0; i < text.size() && col - 1 + int(i) < kScreenCols; ++i)
    PutCell(codes, state, uint16_t(attr << 8 | uint8_t(text[i])), out);
}
