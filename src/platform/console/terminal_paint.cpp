#include "platform/console/terminal_paint.h"

#include <curses.h>
#include <term.h>

#include <charconv>
#include <climits>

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

}  // namespace

bool LoadPaintCodes(PaintCodes& codes, bool utf8, std::string& error) {
  codes = PaintCodes();
  codes.utf8 = utf8;
  codes.cup = Cap("cup");
  if (codes.cup.empty() || tigetflag("hc") > 0 || tigetflag("gn") > 0) {
    error = "this terminal type cannot place the cursor";
    return false;
  }
  codes.hpa = Cap("hpa");
  codes.cuf = Cap("cuf");
  codes.cub1 = Cap("cub1");
  codes.clear = Cap("clear");
  if (codes.clear.empty()) codes.clear = CursorTo(codes, 0, 0) + Cap("ed");
  codes.reset = Cap("sgr0");
  // Erasing helps only where the erased cells take the pen's background.
  if (tigetflag("bce") > 0) codes.ech = Cap("ech");
  codes.rep = Cap("rep");
  if (!codes.rep.empty()) {
    std::string a = FormatCap(codes.rep, 'x', 6), b = FormatCap(codes.rep, 'y', 6);
    codes.repAnyGlyph = a.size() > 1 && a[0] == 'x' && b[0] == 'y' &&
                        a.compare(1, std::string::npos, b, 1) == 0 && a.find('x', 1) == std::string::npos;
  }
  codes.smir = Cap("smir");
  codes.rmir = Cap("rmir");
  codes.ich = Cap("ich");
  codes.ich1 = Cap("ich1");
  codes.cornerScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;

  int colours = tigetnum("colors");
  codes.colours = colours > 0 ? colours : 0;
  std::string setaf = Cap("setaf"), setab = Cap("setab");
  codes.boldCode = Cap("bold");
  codes.blinkCode = Cap("blink");
  codes.revCode = Cap("rev");
  bool colour = codes.colours >= 8 && !setaf.empty() && !setab.empty();
  bool merge = true;
  auto part = [&](const std::string& s) {
    if (!s.empty() && !PureSgr(s)) merge = false;
  };
  part(codes.boldCode);
  part(codes.blinkCode);
  part(codes.revCode);
  if (colour) {
    for (int i = 0; i < (codes.colours >= 16 ? 16 : 8); ++i) part(codes.fgCode[i] = Param(setaf, i));
    for (int i = 0; i < 8; ++i) part(codes.bgCode[i] = Param(setab, i));
  }
  codes.sgrMerge = merge;
  for (int a = 0; a < 256; ++a) {
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    TermPen& p = codes.pens[a];
    if (colour) {
      bool bright16 = fg >= 8 && codes.colours >= 16;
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

  codes.hide = Cap("civis");
  codes.normal = Cap("cnorm");
  std::string ss = Cap("Ss");
  if (!ss.empty()) {
    codes.block = Param(ss, 2) + codes.normal;  // steady block
    codes.normalFromBlock = Param(ss, 0) + codes.normal;
  } else {
    // cvvis alone need not show a hidden cursor (it does not on screen).
    codes.block = codes.normal + Cap("cvvis");
    codes.normalFromBlock = codes.normal;
  }
  codes.leaveAltScreen = Cap("rmcup");
  codes.beep = Cap("bel");
  if (codes.beep.empty()) codes.beep = "\a";
  return true;
}

std::string TerminfoString(const char* name) { return Cap(name); }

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

bool TakeGlyphAnswer(PaintCodes& codes, int col) {
  bool wide = col == 3 || col == 7;
  codes.repNonAscii = col == 4 || col == 7;
  if (!wide || codes.wideAmbiguous) return false;
  codes.wideAmbiguous = true;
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
    state.pen = kPenReset;
    state.shape = shown;  // neither code touches the cursor's look
    state.blockStyle = block;
    state.col = 0;  // clearing homes the cursor
    state.row = state.top;
  }
  bool corner = codes.cornerScrolls && state.lastIsCorner;
  for (int row = state.top; row < kScreenRows; ++row) {
    const uint16_t* want = screen.cells + row * kScreenCols;
    uint16_t* shown = state.cells + row * kScreenCols;
    int end = corner && row == kScreenRows - 1 ? kScreenCols - 1 : kScreenCols;
    auto changed = [&](int c) { return all || !LooksSame(codes, shown[c], want[c]); };
    // The run of cells that look alike, [col, runEnd), and the last of them
    // that needs writing: the same for every cell of the run written one by one.
    int runEnd = 0, lastChanged = 0;
    for (int col = 0; col < end;) {
      if (!changed(col)) {
        ++col;
        continue;
      }
      if (col >= runEnd) {
        runEnd = col + 1;
        while (runEnd < end && LooksSame(codes, want[runEnd], want[col])) ++runEnd;
        lastChanged = runEnd - 1;
        while (lastChanged > col && !changed(lastChanged)) --lastChanged;
      }
      // The run of cells that look like this one, up to the last that needs writing.
      int run = lastChanged + 1 - col;
      // libvterm (and the terminals built on it) misplaces the cursor after
      // a repeat that ends next to the last column: such a run stops short.
      if (run > 2 && col + run == kScreenCols - 1 && !codes.rep.empty()) --run;
      MoveTo(codes, state, screen, !all, col, row, out);
      int next = col + run;
      while (next < end && !changed(next)) ++next;
      SetPen(codes, state, want[col], out, next < end ? want[next] : -1);
      size_t plain = size_t(run) * GlyphBytes(codes, uint8_t(want[col]));
      std::string rep = Repeat(codes, uint8_t(want[col]), run);
      std::string ech;
      size_t echCost = kNever;
      if (run > 1 && IsBlank(uint8_t(want[col])) && !codes.ech.empty()) {
        ech = Counted(codes.echBy, codes.ech, run);
        // Erasing leaves the cursor where it was: what follows on the row
        // may need a longer step to its place.
        echCost = ech.size();
        if (next < end) {
          size_t fromHere = Motion(codes, state, screen, false, next, row).size();
          int here = state.col;
          state.col = col + run;
          size_t fromPast = Motion(codes, state, screen, false, next, row).size();
          state.col = here;
          if (fromHere > fromPast) echCost += fromHere - fromPast;
        }
      }
      if (echCost < plain && (rep.empty() || echCost <= rep.size())) {
        out += ech;
        for (int c = col; c < col + run; ++c) shown[c] = want[c];
      } else if (!rep.empty() && rep.size() < plain) {
        out += rep;
        for (int c = col; c < col + run; ++c) shown[c] = want[c];
        state.col = col + run;
        if (state.col >= kScreenCols) state.col = state.row = -1;
      } else {
        // Cells drawn anew that can be neither repeated nor erased are written
        // as they stand, one after the other: the whole run at once.
        uint8_t ch = uint8_t(want[col]);
        if (!all || CanRepeat(codes, ch) || (IsBlank(ch) && !codes.ech.empty())) run = 1;
        for (int c = col; c < col + run; ++c) PutGlyph(codes, state, want[c], out);
      }
      col += run;
    }
    if (end < kScreenCols && changed(end)) PaintCorner(codes, state, screen, !all, row, out);
  }
  state.known = true;
  if (screen.shape == CursorShape::Hidden) {
    // A terminal that cannot hide the cursor gets it parked in the last cell,
    // away from every field and list.
    if (codes.hide.empty()) MoveTo(codes, state, screen, true, kScreenCols - 1, kScreenRows - 1, out);
    return;
  }
  int cx = screen.curX < kScreenCols ? screen.curX : kScreenCols - 1;
  int cy = screen.curY < kScreenRows ? screen.curY : kScreenRows - 1;
  if (cy < state.top) cy = state.top;
  MoveTo(codes, state, screen, true, cx, cy, out);
  if (state.shape != shape) {
    if (screen.shape == CursorShape::Block)
      out += codes.block;
    else
      out += state.blockStyle ? codes.normalFromBlock : codes.normal;
    state.blockStyle = screen.shape == CursorShape::Block;
    state.shape = shape;
  }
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
