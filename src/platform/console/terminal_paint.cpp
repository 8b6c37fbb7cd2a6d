#include "platform/console/terminal_paint.h"

#include <curses.h>
#include <term.h>

#include <charconv>
#include <climits>
#include <utility>

#include "platform/console/wide_glyphs.h"
#include "platform/text/text.h"

namespace {

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
const int kDosToTerm[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr size_t kNever = size_t(-1);
constexpr int kPenReset = -2;  // pen in force: all attributes off

// ASCII look-alikes of code page 437 for terminals without UTF-8.
const char kAsciiLow[] = " oo****.ooomfdd*><|!PS_|^v><L-^v";
const char kAsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"  // 80-AF letters and signs
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"  // B0-DF shades, lines, blocks
    "aBGpSsmtFTOd8fen=+><()/~o..Vn2# ";                 // E0-FF Greek and maths
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129, "one look-alike per code");

// Past the end of the branch that starts at i (just after %t or %e): at its
// %e (only when from is 't') or its %;, nested conditionals skipped.
size_t SkipBranch(const std::string& cap, size_t i, char from) {
  int level = 0;
  for (; i + 1 < cap.size(); ++i) {
    if (cap[i] != '%') continue;
    char c = cap[++i];
    if (c == '?')
      ++level;
    else if (c == ';' && level-- == 0)
      return i;
    else if (c == 'e' && level == 0 && from == 't')
      return i;
  }
  return std::string::npos;
}

// The parts of terminfo's language that cursor addresses, counts, repeats
// and colours are written in (%i, %p1, %p2, constants, arithmetic,
// comparisons, conditionals, %d and %c) formatted here: tiparm goes through
// sprintf for each number, and a paint asks for hundreds of addresses. False
// for anything else, which is left to tiparm.
bool FormatPlain(const std::string& cap, int a, int b, std::string& out) {
  // Wide enough that no sum or product of two ints overflows; a result
  // beyond int is left to tiparm.
  int64_t params[2] = {a, b};
  int64_t stack[4];
  int depth = 0;
  for (size_t i = 0; i < cap.size(); ++i) {
    char c = cap[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i == cap.size()) return false;
    c = cap[i];
    switch (c) {
      case '%': out += '%'; break;
      case 'i':
        ++params[0];
        ++params[1];
        break;
      case 'p':
        if (i + 1 == cap.size() || (cap[i + 1] != '1' && cap[i + 1] != '2') || depth == 4) return false;
        stack[depth++] = params[cap[++i] - '1'];
        break;
      case '{': {
        int64_t v = 0;
        int digits = 0;
        while (++i < cap.size() && cap[i] >= '0' && cap[i] <= '9' && digits < 6)
          v = v * 10 + (cap[i] - '0'), ++digits;
        if (i == cap.size() || cap[i] != '}' || digits == 0 || depth == 4) return false;
        stack[depth++] = v;
        break;
      }
      case '+':
      case '-':
      case '*':
      case '<':
      case '>':
      case '=': {
        if (depth < 2) return false;
        int64_t y = stack[--depth], &x = stack[depth - 1];
        x = c == '+'   ? x + y
            : c == '-' ? x - y
            : c == '*' ? x * y
            : c == '<' ? x < y
            : c == '>' ? x > y
                       : x == y;
        if (x < INT_MIN || x > INT_MAX) return false;
        break;
      }
      case 'd': {
        if (depth < 1 || stack[depth - 1] < INT_MIN || stack[depth - 1] > INT_MAX)
          return false;  // %i past INT_MAX
        char digits[12];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, int(stack[--depth]));
        if (ec != std::errc()) return false;
        out.append(digits, end);
        break;
      }
      case 'c':
        // tiparm writes a zero as 0200; such a case is left to it.
        if (depth < 1 || stack[depth - 1] <= 0 || stack[depth - 1] > 255) return false;
        out += char(stack[--depth]);
        break;
      case '?':
      case ';': break;
      case 't':
        if (depth < 1) return false;
        if (stack[--depth] == 0 && (i = SkipBranch(cap, i + 1, 't')) == std::string::npos) return false;
        break;
      case 'e':
        if ((i = SkipBranch(cap, i + 1, 'e')) == std::string::npos) return false;
        break;
      default: return false;
    }
  }
  return true;
}

std::string Param(const std::string& cap, int a) { return FormatCap(cap, a, 0); }

// cap with n, from the cache of such codes.
const std::string& Counted(std::string* cache, const std::string& cap, int n) {
  if (cache[n].empty()) cache[n] = Param(cap, n);
  return cache[n];
}

// A select-graphic-rendition sequence with parameters only (CSI n;m m).
bool PureSgr(const std::string& s) {
  if (s.size() < 4 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return false;
  for (size_t i = 2; i + 1 < s.size(); ++i)
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  return true;
}

// Blank cells look the same whatever their foreground.
bool IsBlank(uint8_t ch) { return ch == 0x20 || ch == 0x00 || ch == 0xFF; }

bool LooksSame(const PaintCodes& codes, uint16_t a, uint16_t b) {
  uint8_t ca = uint8_t(a), cb = uint8_t(b);
  if (IsBlank(ca) && IsBlank(cb)) return codes.blankClass[a >> 8] == codes.blankClass[b >> 8];
  return ca == cb && codes.inkClass[a >> 8] == codes.inkClass[b >> 8];
}

// The cell drawn with the pen in force looks right: no pen change needed.
bool PenFits(const PaintCodes& codes, int pen, uint16_t cell) {
  if (pen < 0) return false;
  int attr = cell >> 8;
  if (IsBlank(uint8_t(cell))) return codes.blankClass[pen] == codes.blankClass[attr];
  return codes.inkClass[pen] == codes.inkClass[attr];
}

bool AsUtf8(const PaintCodes& codes, uint8_t ch) {
  return codes.utf8 && !(codes.wideAmbiguous && AmbiguousWidth(ch));
}

void AppendGlyph(const PaintCodes& codes, uint8_t ch, std::string& out) {
  if (IsBlank(ch)) {
    out += ' ';
  } else if (AsUtf8(codes, ch)) {
    out += GlyphUtf8(ch);
  } else if (ch < 0x20) {
    out += kAsciiLow[ch];
  } else if (ch < 0x7F) {
    out += char(ch);
  } else if (ch == 0x7F) {
    out += '^';
  } else {
    out += kAsciiHigh[ch - 0x80];
  }
}

size_t GlyphBytes(const PaintCodes& codes, uint8_t ch) {
  if (!AsUtf8(codes, ch) || IsBlank(ch)) return 1;
  return GlyphUtf8(ch).size();
}

// The terminal's row for a screen row.
int TermRow(const PaintState& state, int row) { return row - state.top; }

// The shortest way from the cursor to (col, row): an address, a column
// address, a step right or left, or writing again the cells in between where
// they are right and look right in the pen in force.
std::string Motion(const PaintCodes& codes, const PaintState& state, const VideoState& screen,
                   bool cellsKnown, int col, int row) {
  if (state.row == row && state.col == col) return std::string();
  std::string best = CursorTo(codes, col, TermRow(state, row));
  if (state.row != row || state.col < 0) return best;
  auto consider = [&](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  if (!codes.hpa.empty()) consider(Counted(codes.hpaAt, codes.hpa, col));
  int n = col - state.col;
  if (n > 0 && !codes.cuf.empty()) consider(Counted(codes.cufBy, codes.cuf, n));
  if (n < 0 && n >= -3 && !codes.cub1.empty()) {
    std::string s;
    for (int i = 0; i < -n; ++i) s += codes.cub1;
    consider(s);
  }
  if (n > 0 && cellsKnown && size_t(n) < best.size()) {
    std::string s;
    for (int c = state.col; c < col && s.size() < best.size(); ++c) {
      int i = row * kScreenCols + c;
      uint16_t cell = screen.cells[i];
      if (!LooksSame(codes, state.cells[i], cell) || !PenFits(codes, state.pen, cell)) return best;
      AppendGlyph(codes, uint8_t(cell), s);
    }
    consider(s);
  }
  return best;
}

void MoveTo(const PaintCodes& codes, PaintState& state, const VideoState& screen, bool cellsKnown, int col,
            int row, std::string& out) {
  if (state.row == row && state.col == col) return;
  out += Motion(codes, state, screen, cellsKnown, col, row);
  state.col = col;
  state.row = row;
}

// Sets a pen that draws the cell right. For a blank, next is the cell written
// after it: its pen, where it also draws the blank, saves a change.
void SetPen(const PaintCodes& codes, PaintState& state, uint16_t cell, std::string& out, int next = -1) {
  if (PenFits(codes, state.pen, cell)) return;
  int attr = cell >> 8;
  if (IsBlank(uint8_t(cell)) && next >= 0 && !IsBlank(uint8_t(next)) &&
      codes.blankClass[next >> 8] == codes.blankClass[attr]) {
    out += PenChange(codes, state.pen, next >> 8);
    state.pen = next >> 8;
    return;
  }
  std::string change = PenChange(codes, state.pen, attr);
  if (IsBlank(uint8_t(cell)) && state.pen >= 0) {
    // A blank needs only its background: keeping the foreground (and blink)
    // in force may say it in fewer bytes.
    int keep = (state.pen & 0x8F) | (attr & 0x70);
    if (codes.blankClass[keep] == codes.blankClass[attr]) {
      std::string shorter = PenChange(codes, state.pen, keep);
      if (shorter.size() < change.size()) {
        change = shorter;
        attr = keep;
      }
    }
  }
  out += change;
  state.pen = attr;
}

// Writes one cell at the cursor in the pen in force; the cursor moves on, and
// past column 80 its place is not known (terminals differ in when they wrap).
void PutGlyph(const PaintCodes& codes, PaintState& state, uint16_t cell, std::string& out) {
  AppendGlyph(codes, uint8_t(cell), out);
  if (state.row >= 0 && state.col >= 0) state.cells[state.row * kScreenCols + state.col] = cell;
  if (++state.col >= kScreenCols) state.col = state.row = -1;
}

// The repeat part of rep for count cells (the first written before it).
const std::string& RepeatTail(const PaintCodes& codes, int count) {
  std::string& tail = codes.repTailBy[count];
  if (tail.empty()) tail = FormatCap(codes.rep, 'x', count).substr(1);
  return tail;
}

// rep can serve ch: the terminal has it, and the glyph is ASCII or the
// terminal has shown it repeats others.
bool CanRepeat(const PaintCodes& codes, uint8_t ch) {
  if (codes.rep.empty()) return false;
  // Blanks and look-alikes are ASCII, as are the glyphs of one UTF-8 byte.
  bool ascii = IsBlank(ch) || !AsUtf8(codes, ch) || GlyphUtf8(ch).size() == 1;
  return ascii || (codes.repNonAscii && codes.repAnyGlyph);
}

// rep for count cells of ch, the first included; empty when it cannot.
std::string Repeat(const PaintCodes& codes, uint8_t ch, int count) {
  if (count < 2 || !CanRepeat(codes, ch)) return {};
  std::string g;
  AppendGlyph(codes, ch, g);
  if (codes.repAnyGlyph) return g + RepeatTail(codes, count);
  return FormatCap(codes.rep, uint8_t(g[0]), count);
}

// The bottom-right cell where writing it would scroll: written at the cell
// before and pushed into place in insert mode, or left as the terminal has it.
void PaintCorner(const PaintCodes& codes, PaintState& state, const VideoState& screen, bool cellsKnown,
                 int row, std::string& out) {
  std::string insert = !codes.smir.empty() && !codes.rmir.empty() ? codes.smir
                       : !codes.ich1.empty()                      ? codes.ich1
                                                                  : Param(codes.ich, 1);
  if (insert.empty()) return;
  uint16_t last = screen.cells[row * kScreenCols + kScreenCols - 1];
  uint16_t before = screen.cells[row * kScreenCols + kScreenCols - 2];
  MoveTo(codes, state, screen, cellsKnown, kScreenCols - 2, row, out);
  SetPen(codes, state, last, out);
  AppendGlyph(codes, uint8_t(last), out);
  state.col = kScreenCols - 1;
  MoveTo(codes, state, screen, false, kScreenCols - 2, row, out);
  out += insert;
  SetPen(codes, state, before, out);
  AppendGlyph(codes, uint8_t(before), out);
  if (insert == codes.smir) out += codes.rmir;
  state.cells[row * kScreenCols + kScreenCols - 2] = before;
  state.cells[row * kScreenCols + kScreenCols - 1] = last;
  state.col = kScreenCols - 1;
}

// The steps of a paint: the cursor hidden first, the terminal cleared where
// its cells are not known, each row run by run (the run found, the way to
// send it chosen, then sent), and last the cursor.

// Before the cells, so that a cursor to hide does not wander over them.
void HideCursorFirst(const PaintCodes& codes, PaintState& state, const VideoState& screen, std::string& out) {
  int shape = int(screen.shape);
  if (screen.shape == CursorShape::Hidden && state.shape != shape) {
    out += codes.hide;
    state.shape = shape;
  }
}

// A terminal whose cells are not known is cleared, and every cell drawn.
void ClearTerminal(const PaintCodes& codes, PaintState& state, std::string& out) {
  out += codes.reset;
  out += codes.clear;
  int shown = state.shape;
  bool block = state.blockStyle;
  ForgetTerminal(state, false);
  state.pen = kPenReset;
  state.shape = shown;  // neither code touches the cursor's look
  state.blockStyle = block;
  state.col = 0;  // clearing homes the cursor
  state.row = state.top;
}

// One row on its way out: the cells wanted and those the terminal shows, up to
// end (short of a bottom-right cell that scrolls).
struct RowPaint {
  const uint16_t* want;
  uint16_t* shown;
  int row, end;
  bool all;  // every cell is drawn anew
  // The run of cells that look alike, [.., runEnd), and the last of them that
  // needs writing: the same for every cell of the run written one by one.
  int runEnd = 0, lastChanged = 0;
};

bool Changed(const PaintCodes& codes, const RowPaint& r, int col) {
  return r.all || !LooksSame(codes, r.shown[col], r.want[col]);
}

// The run from the changed cell col: the cells that look like it, up to the
// last of them that needs writing.
int RunAt(const PaintCodes& codes, RowPaint& r, int col) {
  if (col >= r.runEnd) {
    r.runEnd = col + 1;
    while (r.runEnd < r.end && LooksSame(codes, r.want[r.runEnd], r.want[col])) ++r.runEnd;
    r.lastChanged = r.runEnd - 1;
    while (r.lastChanged > col && !Changed(codes, r, r.lastChanged)) --r.lastChanged;
  }
  int run = r.lastChanged + 1 - col;
  // libvterm (and the terminals built on it) misplaces the cursor after a
  // repeat that ends next to the last column: such a run stops short.
  if (run > 2 && col + run == kScreenCols - 1 && !codes.rep.empty()) --run;
  return run;
}

// The first cell from col on that needs writing; the row's end when none does.
int NextChanged(const PaintCodes& codes, const RowPaint& r, int col) {
  while (col < r.end && !Changed(codes, r, col)) ++col;
  return col;
}

// How a run goes out: erased (blanks, where erasing takes the pen's
// background), repeated, or written as it stands; code for the first two.
struct RunWay {
  enum Kind { Erase, Repeat, Write } kind;
  std::string code;
};

// The way of fewest bytes for the run of count cells from col, the pen set;
// next is the cell to write after it (the row's end when none).
RunWay ChooseWay(const PaintCodes& codes, PaintState& state, const VideoState& screen, const RowPaint& r,
                 int col, int count, int next) {
  uint8_t ch = uint8_t(r.want[col]);
  size_t plain = size_t(count) * GlyphBytes(codes, ch);
  std::string rep = Repeat(codes, ch, count);
  std::string ech;
  size_t echCost = kNever;
  if (count > 1 && IsBlank(ch) && !codes.ech.empty()) {
    ech = Counted(codes.echBy, codes.ech, count);
    // Erasing leaves the cursor where it was: what follows on the row may
    // need a longer step to its place.
    echCost = ech.size();
    if (next < r.end) {
      size_t fromHere = Motion(codes, state, screen, false, next, r.row).size();
      int here = state.col;
      state.col = col + count;
      size_t fromPast = Motion(codes, state, screen, false, next, r.row).size();
      state.col = here;
      if (fromHere > fromPast) echCost += fromHere - fromPast;
    }
  }
  if (echCost < plain && (rep.empty() || echCost <= rep.size())) return {RunWay::Erase, std::move(ech)};
  if (!rep.empty() && rep.size() < plain) return {RunWay::Repeat, std::move(rep)};
  return {RunWay::Write, {}};
}

// Sends the run the chosen way and notes what the terminal then shows; the
// number of cells it covered.
int WriteRun(const PaintCodes& codes, PaintState& state, RowPaint& r, int col, int count, const RunWay& way,
             std::string& out) {
  switch (way.kind) {
    case RunWay::Erase:
      out += way.code;
      for (int c = col; c < col + count; ++c) r.shown[c] = r.want[c];
      break;
    case RunWay::Repeat:
      out += way.code;
      for (int c = col; c < col + count; ++c) r.shown[c] = r.want[c];
      state.col = col + count;
      if (state.col >= kScreenCols) state.col = state.row = -1;
      break;
    case RunWay::Write: {
      // Cells drawn anew that can be neither repeated nor erased are written
      // as they stand, one after the other: the whole run at once.
      uint8_t ch = uint8_t(r.want[col]);
      if (!r.all || CanRepeat(codes, ch) || (IsBlank(ch) && !codes.ech.empty())) count = 1;
      for (int c = col; c < col + count; ++c) PutGlyph(codes, state, r.want[c], out);
      break;
    }
  }
  return count;
}

// The cells of a row that differ from what the terminal shows, run by run:
// the cursor to the run, a pen that draws it, then the run itself.
void PaintRow(const PaintCodes& codes, PaintState& state, const VideoState& screen, bool all, int row,
              std::string& out) {
  bool corner = codes.cornerScrolls && state.lastIsCorner && row == kScreenRows - 1;
  RowPaint r = {screen.cells + row * kScreenCols, state.cells + row * kScreenCols, row,
                corner ? kScreenCols - 1 : kScreenCols, all};
  for (int col = 0; col < r.end;) {
    if (!Changed(codes, r, col)) {
      ++col;
      continue;
    }
    int run = RunAt(codes, r, col);
    MoveTo(codes, state, screen, !all, col, row, out);
    int next = NextChanged(codes, r, col + run);
    SetPen(codes, state, r.want[col], out, next < r.end ? r.want[next] : -1);
    RunWay way = ChooseWay(codes, state, screen, r, col, run, next);
    col += WriteRun(codes, state, r, col, run, way, out);
  }
  if (r.end < kScreenCols && Changed(codes, r, r.end)) PaintCorner(codes, state, screen, !all, row, out);
}

// The cursor to its cell in its shape, once the cells are drawn. A terminal
// that cannot hide the cursor gets it parked in the last cell, away from
// every field and list.
void PlaceCursor(const PaintCodes& codes, PaintState& state, const VideoState& screen, std::string& out) {
  if (screen.shape == CursorShape::Hidden) {
    if (codes.hide.empty()) MoveTo(codes, state, screen, true, kScreenCols - 1, kScreenRows - 1, out);
    return;
  }
  int cx = screen.curX < kScreenCols ? screen.curX : kScreenCols - 1;
  int cy = screen.curY < kScreenRows ? screen.curY : kScreenRows - 1;
  if (cy < state.top) cy = state.top;
  MoveTo(codes, state, screen, true, cx, cy, out);
  int shape = int(screen.shape);
  if (state.shape != shape) {
    if (screen.shape == CursorShape::Block)
      out += codes.block;
    else
      out += state.blockStyle ? codes.normalFromBlock : codes.normal;
    state.blockStyle = screen.shape == CursorShape::Block;
    state.shape = shape;
  }
}

}  // namespace

void LoadPaintCodes(PaintCodes& codes, const TerminalProfile& profile) {
  const TerminalCaps& caps = profile.caps;
  codes = PaintCodes();
  codes.utf8 = profile.utf8;
  codes.wideAmbiguous = profile.wideAmbiguous;
  codes.repNonAscii = profile.repeatsNonAscii;
  codes.cup = caps.cup;
  codes.hpa = caps.hpa;
  codes.cuf = caps.cuf;
  codes.cub1 = caps.cub1;
  codes.clear = caps.clear;
  if (codes.clear.empty()) codes.clear = CursorTo(codes, 0, 0) + caps.ed;
  codes.reset = caps.sgr0;
  // Erasing helps only where the erased cells take the pen's background.
  if (caps.bce) codes.ech = caps.ech;
  codes.rep = caps.rep;
  if (!codes.rep.empty()) {
    std::string a = FormatCap(codes.rep, 'x', 6), b = FormatCap(codes.rep, 'y', 6);
    codes.repAnyGlyph = a.size() > 1 && a[0] == 'x' && b[0] == 'y' &&
                        a.compare(1, std::string::npos, b, 1) == 0 && a.find('x', 1) == std::string::npos;
  }
  codes.smir = caps.smir;
  codes.rmir = caps.rmir;
  codes.ich = caps.ich;
  codes.ich1 = caps.ich1;
  codes.cornerScrolls = caps.am && !caps.xenl;

  codes.boldCode = caps.bold;
  codes.blinkCode = caps.blink;
  codes.revCode = caps.rev;
  bool colour = caps.colors >= 8 && !caps.setaf.empty() && !caps.setab.empty();
  bool merge = true;
  auto part = [&](const std::string& s) {
    if (!s.empty() && !PureSgr(s)) merge = false;
  };
  part(codes.boldCode);
  part(codes.blinkCode);
  part(codes.revCode);
  if (colour) {
    for (int i = 0; i < (caps.colors >= 16 ? 16 : 8); ++i) part(codes.fgCode[i] = Param(caps.setaf, i));
    for (int i = 0; i < 8; ++i) part(codes.bgCode[i] = Param(caps.setab, i));
  }
  codes.sgrMerge = merge;
  for (int a = 0; a < 256; ++a) {
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    TermPen& p = codes.pens[a];
    if (colour) {
      bool bright16 = fg >= 8 && caps.colors >= 16;
      p.fg = int8_t(kDosToTerm[fg & 7] + (bright16 ? 8 : 0));
      p.bg = int8_t(kDosToTerm[bg]);
      p.bold = fg >= 8 && !bright16 && !codes.boldCode.empty();
    } else {
      // No colours: a light background reads as reverse, a bright foreground as bold.
      p.rev = bg != 0 && !codes.revCode.empty();
      p.bold = fg >= 8 && !codes.boldCode.empty();
    }
    p.blink = (a & 0x80) && !codes.blinkCode.empty();
  }
  // The lowest attribute of each look stands for it: on any glyph, and on a
  // blank cell, where only what colours the background shows.
  auto lookOf = [](TermPen p) { return ((p.fg + 1) * 9 + p.bg + 1) * 8 + p.bold * 4 + p.blink * 2 + p.rev; };
  int16_t firstInk[17 * 9 * 8], firstBlank[17 * 9 * 8];
  for (int16_t& f : firstInk) f = -1;
  for (int16_t& f : firstBlank) f = -1;
  for (int a = 0; a < 256; ++a) {
    TermPen p = codes.pens[a];
    int16_t& ink = firstInk[lookOf(p)];
    if (ink < 0) ink = int16_t(a);
    if (!p.rev) p.fg = -1, p.bold = p.blink = false;
    int16_t& blank = firstBlank[lookOf(p)];
    if (blank < 0) blank = int16_t(a);
    codes.inkClass[a] = uint8_t(ink);
    codes.blankClass[a] = uint8_t(blank);
  }

  codes.hide = caps.civis;
  codes.normal = caps.cnorm;
  if (!caps.Ss.empty()) {
    codes.block = Param(caps.Ss, 2) + codes.normal;  // steady block
    codes.normalFromBlock = Param(caps.Ss, 0) + codes.normal;
  } else {
    // cvvis alone need not show a hidden cursor (it does not on screen).
    codes.block = codes.normal + caps.cvvis;
    codes.normalFromBlock = codes.normal;
  }
  codes.beep = caps.bel;
  if (codes.beep.empty()) codes.beep = "\a";
}

std::string FormatCap(const std::string& cap, int a, int b) {
  std::string out;
  if (cap.empty() || FormatPlain(cap, a, b, out)) return out;
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

// The line glyph takes w cells (1 or 2); the cursor lands on column 1 + w
// where the repeat is ignored (or not asked), on 1 + 3w where it is done.
std::string GlyphQuestion(const PaintCodes& codes) {
  std::string q = "\u2500";
  if (codes.repAnyGlyph) q += RepeatTail(codes, 3);
  return q + "\x1b[6n";
}

bool TakeGlyphAnswer(TerminalProfile& profile, int col) {
  bool wide = col == 3 || col == 7;
  profile.repeatsNonAscii = col == 4 || col == 7;
  if (!wide || profile.wideAmbiguous) return false;
  profile.wideAmbiguous = true;
  return true;
}

std::string CursorTo(const PaintCodes& codes, int col, int row) { return FormatCap(codes.cup, row, col); }

std::string PenChange(const PaintCodes& codes, int from, int to) {
  const TermPen& want = codes.pens[to];
  TermPen have = from >= 0 ? codes.pens[from] : TermPen();
  std::string out;
  const std::string* parts[6];
  int n = 0;
  bool off =
      from == -1 || (have.bold && !want.bold) || (have.blink && !want.blink) || (have.rev && !want.rev);
  // From a known pen, all off is SGR 0 where the pen codes are plain SGR; the
  // whole reset (which may also put back a character set) only after someone
  // else had the terminal.
  static const std::string kZero = "\x1b[0m";
  if (off) {
    if (from >= 0 && codes.sgrMerge)
      parts[n++] = &kZero;
    else
      out = codes.reset;
    have = TermPen();
  }
  if (want.fg >= 0 && want.fg != have.fg) parts[n++] = &codes.fgCode[want.fg];
  if (want.bg >= 0 && want.bg != have.bg) parts[n++] = &codes.bgCode[want.bg];
  if (want.bold && !have.bold) parts[n++] = &codes.boldCode;
  if (want.blink && !have.blink) parts[n++] = &codes.blinkCode;
  if (want.rev && !have.rev) parts[n++] = &codes.revCode;
  if (codes.sgrMerge && n > 1) {
    out += "\x1b[";
    for (int i = 0; i < n; ++i) {
      if (i > 0) out += ';';
      out.append(*parts[i], 2, parts[i]->size() - 3);
    }
    out += 'm';
  } else {
    for (int i = 0; i < n; ++i) out += *parts[i];
  }
  return out;
}

void ForgetTerminal(PaintState& state, bool redraw) {
  state.pen = -1;
  state.col = state.row = -1;
  state.shape = -1;
  state.blockStyle = false;
  if (redraw) state.known = false;
}

void PaintScreen(const PaintCodes& codes, PaintState& state, const VideoState& screen, std::string& out) {
  HideCursorFirst(codes, state, screen, out);
  bool all = !state.known;
  if (all) ClearTerminal(codes, state, out);
  for (int row = state.top; row < kScreenRows; ++row) PaintRow(codes, state, screen, all, row, out);
  state.known = true;
  PlaceCursor(codes, state, screen, out);
}

void PaintOverlay(const PaintCodes& codes, PaintState& state, int col, int row, std::string_view text,
                  uint8_t attr, std::string& out) {
  if (row < 1 + state.top || row > kScreenRows || col < 1 || col > kScreenCols || text.empty()) return;
  out += CursorTo(codes, col - 1, TermRow(state, row - 1));
  state.col = col - 1;
  state.row = row - 1;
  int last = codes.cornerScrolls && state.lastIsCorner && row == kScreenRows ? kScreenCols - 1 : kScreenCols;
  for (size_t i = 0; i < text.size() && col - 1 + int(i) < last; ++i) {
    uint16_t cell = uint16_t(attr << 8 | uint8_t(text[i]));
    SetPen(codes, state, cell, out);
    PutGlyph(codes, state, cell, out);
  }
}
