#include "platform/console/terminal_paint.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace {

TerminalProfile ProfileFor(const char* term, bool utf8) {
  if (cur_term) del_curterm(cur_term);
  int err = 0;
  EXPECT_EQ(setupterm(term, STDOUT_FILENO, &err), OK) << term;
  TerminalProfile profile;
  EXPECT_TRUE(LoadTerminalProfile(profile)) << term;
  profile.utf8 = utf8;
  return profile;
}

PaintCodes CodesFor(const char* term, bool utf8) {
  PaintCodes codes;
  LoadPaintCodes(codes, ProfileFor(term, utf8));
  return codes;
}

// What a terminal type understands, written down from how those terminals
// behave: a code outside it counts as a fault, so the painter is held to
// what each type offers.
struct TermType {
  const char* name;
  int colours;         // 0, 8 or 256
  bool ech, rep, hpa;  // erase cells (in the pen's background), repeat, column address
  char hpaFinal;       // 'G', or '`' on cons25
  bool insertMode, ich;
  bool xenl;                    // writing the last column waits for the next character to wrap
  bool repeatsNonAscii = true;  // false: a repeat after a glyph other than ASCII is ignored
  const char* where = "";
};

const TermType kTypes[] = {
    {"xterm-256color", 256, true, true, true, 'G', true, true, true},
    {"xterm", 8, true, true, true, 'G', true, true, true},
    {"screen", 8, false, false, true, 'G', true, true, true},
    {"tmux-256color", 256, false, false, true, 'G', true, true, true},
    {"linux", 8, true, false, true, 'G', true, true, true},
    {"vt100", 0, false, false, false, 'G', false, false, true},
    // Automatic margins without the delayed wrap: the bottom-right cell scrolls.
    {"ansi", 8, false, true, true, 'G', false, true, false},
    {"cons25", 8, true, false, true, '`', false, true, false},
    {"sun", 0, false, false, false, 'G', false, true, false},
    // tmux 3.3a under the common TERM=xterm-256color: xterm's entry, but a
    // repeat after a glyph other than ASCII does nothing.
    {"xterm-256color", 256, true, true, true, 'G', true, true, true, false, " in tmux"},
};

// Just enough of a terminal to replay what the painter sends for one of the
// types above, and to show the result cell by cell.
struct MiniTerm {
  struct Cell {
    char32_t ch = ' ';
    int fg = -1, bg = -1;  // -1: the terminal's own colours
    bool bold = false, blink = false, rev = false;
  };
  const TermType& type;
  int rows;
  Cell cells[kScreenRows][kScreenCols];
  Cell pen;
  char32_t last = 0;
  int col = 0, row = 0;
  bool pendingWrap = false, insert = false;
  bool visible = true;
  int style = 0;
  int reportedCol = -1;  // the column of the last cursor position report, 1-based
  std::string fault;

  MiniTerm(const TermType& t, int r = kScreenRows) : type(t), rows(r) {}

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      int v = p[i];
      bool colour = type.colours > 0;
      if (v == 0)
        pen = Cell();
      else if (v == 1)
        pen.bold = true;
      else if (v == 5)
        pen.blink = true;
      else if (v == 7)
        pen.rev = true;
      else if (v == 10 && std::string(type.name) == "ansi") {
      }  // primary font
      else if (colour && v >= 30 && v <= 37)
        pen.fg = v - 30;
      else if (colour && v >= 40 && v <= 47)
        pen.bg = v - 40;
      else if (type.colours >= 16 && v >= 90 && v <= 97)
        pen.fg = v - 90 + 8;
      else if (type.colours >= 256 && (v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5)
        (v == 38 ? pen.fg : pen.bg) = p[i + 2], i += 2;
      else
        fault = "SGR " + std::to_string(v);
    }
  }

  void Put(char32_t u) {
    if (pendingWrap) {
      fault = "text past the right edge";
      return;
    }
    if (row >= rows) {
      fault = "text below the screen";
      return;
    }
    if (insert)
      for (int c = kScreenCols - 1; c > col; --c) cells[row][c] = cells[row][c - 1];
    Cell c = pen;
    c.ch = u;
    cells[row][col] = c;
    last = u;
    if (++col < kScreenCols) return;
    if (type.xenl) {
      col = kScreenCols - 1;
      pendingWrap = true;
    } else if (row + 1 == rows) {
      fault = "the screen scrolled";
    } else {
      col = 0;
      ++row;
    }
  }

  void Clear() {
    for (auto& r : cells)
      for (Cell& c : r) c = Cell();
    row = col = 0;
    pendingWrap = false;
  }

  void Csi(char priv, const std::vector<int>& p, char f) {
    int n = p[0] ? p[0] : 1;
    if (priv == ' ' && f == 'q') {
      style = p[0];
    } else if (priv == '?' && (f == 'h' || f == 'l')) {
      for (int m : p)
        if (m == 25) visible = f == 'h';
    } else if (priv == '?' && f == 'c') {  // the Linux console's cursor size
    } else if (priv == '=' && f == 'C') {  // cons25's cursor shape
    } else if (priv) {
      fault = std::string("CSI ") + priv + f;
    } else if (f == 'H') {
      row = n - 1;
      col = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
      pendingWrap = false;
      if (row >= rows || col >= kScreenCols) fault = "cursor beyond the screen";
    } else if (f == type.hpaFinal && type.hpa) {
      col = n - 1;
      pendingWrap = false;
    } else if (f == 'C') {
      col = std::min(col + n, kScreenCols - 1);
      pendingWrap = false;
    } else if (f == 'D') {
      col = std::max(col - n, 0);
      pendingWrap = false;
    } else if (f == 'J' && (p[0] == 2 || (p[0] == 0 && row == 0 && col == 0))) {
      Clear();
    } else if (f == 'm') {
      Sgr(p);
    } else if (f == 'X' && type.ech) {
      for (int c = col; c < col + n && c < kScreenCols; ++c) {
        cells[row][c] = Cell();
        cells[row][c].bg = pen.bg;
      }
    } else if (f == 'b' && type.rep && last) {
      if (last >= 0x80 && !type.repeatsNonAscii) return;
      for (int k = 0; k < n && fault.empty(); ++k) Put(last);
    } else if (f == 'n' && p[0] == 6) {
      reportedCol = col + 1;
    } else if (f == '@' && type.ich) {
      for (int c = kScreenCols - 1; c >= col + n; --c) cells[row][c] = cells[row][c - n];
      for (int c = col; c < col + n && c < kScreenCols; ++c) cells[row][c] = Cell();
    } else if ((f == 'h' || f == 'l') && p[0] == 4 && type.insertMode) {
      insert = f == 'h';
    } else if ((f == 'h' || f == 'l') && p[0] == 34) {  // screen's cursor visibility
    } else {
      fault = std::string("CSI ") + f;
    }
  }

  void Feed(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && fault.empty()) {
      uint8_t b = uint8_t(s[i]);
      if (b == 0x1B && i + 2 < s.size() && s[i + 1] == '(' && s[i + 2] == 'B') {
        i += 3;
      } else if (b == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
        size_t j = i + 2;
        char priv = 0;
        if (j < s.size() && (s[j] == '?' || s[j] == '=')) priv = s[j++];
        std::vector<int> p;
        int v = -1;
        for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
          if (s[j] == ';')
            p.push_back(v < 0 ? 0 : v), v = -1;
          else
            v = (v < 0 ? 0 : v * 10) + (s[j] - '0');
        }
        p.push_back(v < 0 ? 0 : v);
        if (j < s.size() && s[j] == ' ') priv = ' ', ++j;
        if (j >= s.size()) {
          fault = "cut sequence";
          return;
        }
        i = j + 1;
        Csi(priv, p, s[j]);
      } else if (b == 0x08) {
        if (col > 0 && !pendingWrap) --col;
        pendingWrap = false;
        ++i;
      } else if (b == 0x0F) {  // shift in: the character set in use already
        ++i;
      } else if (b == 0x0C && std::string(type.name) == "sun") {
        Clear();
        ++i;
      } else if (b < 0x20) {
        fault = "control " + std::to_string(b);
      } else {
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t u = n == 1 ? b : b & (0x3F >> n);
        for (int k = 1; k < n; ++k) u = u << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
        i += size_t(n);
        Put(u);
      }
    }
  }
};

// The rendition a DOS attribute should show on the type: 16 colours through
// bright colours or bold, none through reverse (light background) and bold.
// On a blank cell only the background shows.
struct Look {
  int fg, bg;
  bool bold, blink, rev;
  bool operator==(const Look&) const = default;
};

Look Expected(const TermType& t, uint8_t attr, bool blank) {
  static const int kDosToTerm[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = attr & 15, bg = attr >> 4 & 7;
  bool hasBold = std::string(t.name) != "sun", hasBlink = hasBold;
  Look l{-1, -1, false, (attr & 0x80) && hasBlink, false};
  if (t.colours >= 16)
    l.fg = kDosToTerm[fg & 7] + (fg & 8), l.bg = kDosToTerm[bg];
  else if (t.colours == 8)
    l.fg = kDosToTerm[fg & 7], l.bg = kDosToTerm[bg], l.bold = fg >= 8;
  else
    l.rev = bg != 0, l.bold = fg >= 8 && hasBold;
  if (blank && !l.rev) l.fg = -1, l.bold = l.blink = false;
  return l;
}

Look Shown(const MiniTerm::Cell& c, bool blank) {
  Look l{c.fg, c.bg, c.bold, c.blink, c.rev};
  if (blank && !l.rev) l.fg = -1, l.bold = l.blink = false;
  return l;
}

bool IsBlankCode(uint8_t ch) { return ch == 0 || ch == 0x20 || ch == 0xFF; }

// Compares what the mini terminal shows with video memory (from row top on).
::testing::AssertionResult Shows(const MiniTerm& t, const VideoState& v, int top = 0,
                                 bool skipCorner = false) {
  if (!t.fault.empty()) return ::testing::AssertionFailure() << t.fault;
  for (int r = top; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      if (skipCorner && r == kScreenRows - 1 && c == kScreenCols - 1) continue;
      uint16_t cell = v.cells[r * kScreenCols + c];
      bool blank = IsBlankCode(uint8_t(cell));
      const MiniTerm::Cell& x = t.cells[r - top][c];
      char32_t want = blank ? U' ' : Cp437ToUnicode(uint8_t(cell));
      if (x.ch != want || !(Shown(x, blank) == Expected(t.type, uint8_t(cell >> 8), blank)))
        return ::testing::AssertionFailure()
               << t.type.name << ": cell " << c + 1 << "," << r + 1 << " shows U+" << std::hex
               << uint32_t(x.ch) << " fg " << x.fg << " bg " << x.bg << ", want " << cell;
    }
  int curY = v.curY < top ? 0 : v.curY - top;  // a cursor on a row not shown stands on the first
  if (v.shape != CursorShape::Hidden && (t.col != v.curX || t.row != curY))
    return ::testing::AssertionFailure() << "cursor at " << t.col << "," << t.row;
  if (v.shape != CursorShape::Hidden && !t.visible) return ::testing::AssertionFailure() << "cursor hidden";
  return ::testing::AssertionSuccess();
}

// Screens like the launcher's: shaded backdrop, frames, lists with a bar, boxes.
void LauncherLike(std::mt19937& rng, VideoState& v) {
  for (int i = 0; i < 2000; ++i) v.cells[i] = 0x07B0;
  for (int c = 0; c < 80; ++c) v.cells[c] = v.cells[24 * 80 + c] = 0x0FCD;
  int x = int(rng() % 50), y = 2 + int(rng() % 10), w = 10 + int(rng() % 25), h = 3 + int(rng() % 10);
  uint8_t body = uint8_t((rng() % 8) << 4 | (rng() % 16));
  for (int r = y; r < y + h && r < 25; ++r)
    for (int c = x; c < x + w && c < 80; ++c)
      v.cells[r * 80 + c] = uint16_t(body << 8 | (r == y || r == y + h - 1 ? 0xC4 : c == x ? 0xB3 : ' '));
  int bar = y + 1 + int(rng() % uint32_t(h));
  for (int c = x + 1; c < x + w - 1 && c < 80 && bar < 25; ++c)
    v.cells[bar * 80 + c] = uint16_t(0x4F00 | (c % 7 ? 'A' + c % 26 : ' '));
}

void RandomChange(std::mt19937& rng, VideoState& v) {
  switch (rng() % 6) {
    case 0:  // a few single cells
      for (int k = int(rng() % 5); k >= 0; --k) v.cells[rng() % 2000] = uint16_t(rng());
      break;
    case 1: {  // a run of text in one attribute
      int r = int(rng() % kScreenRows), c = int(rng() % kScreenCols), n = int(rng() % 30);
      uint16_t attr = uint16_t((rng() % 256) << 8);
      for (int i = 0; i < n && c + i < kScreenCols; ++i)
        v.cells[r * kScreenCols + c + i] = uint16_t(attr | (0x20 + rng() % 0xE0));
      break;
    }
    case 2: {  // runs of one glyph or of blanks, ending anywhere (the last column too)
      int r = int(rng() % kScreenRows), c = int(rng() % kScreenCols), n = 1 + int(rng() % 80);
      uint16_t cell = uint16_t((rng() % 256) << 8 | (rng() % 2 ? 0x20 : 0xB1));
      for (int i = 0; i < n && c + i < kScreenCols; ++i) v.cells[r * kScreenCols + c + i] = cell;
      break;
    }
    case 3: {  // blanks whose foreground changes, and nothing else
      int r = int(rng() % kScreenRows);
      for (int c = 0; c < kScreenCols; ++c)
        v.cells[r * kScreenCols + c] = uint16_t(0x1000 | (rng() % 16) << 8 | ' ');
      break;
    }
    case 4: LauncherLike(rng, v); break;
    default:
      v.curX = uint8_t(rng() % kScreenCols);
      v.curY = uint8_t(rng() % kScreenRows);
      v.shape = CursorShape(rng() % 3);
      break;
  }
}

}  // namespace

// The whole screen and every change after it, replayed on each terminal type:
// the picture is always right, no code the type lacks is sent, nothing scrolls
// (also where the bottom-right cell would), and a second paint sends nothing.
// The glyph question goes out with the first paint and its answer is taken
// a while later, as the console does: on a terminal that ignores a repeat
// after a glyph other than ASCII, no frame before or after shows it.
TEST(TerminalPaint, TerminalAlwaysShowsTheLastPicture) {
  for (const TermType& type : kTypes) {
    for (int top : {0, 1}) {
      TerminalProfile profile = ProfileFor(type.name, true);
      PaintCodes codes;
      LoadPaintCodes(codes, profile);
      std::mt19937 rng(7);
      VideoState v;
      for (uint16_t& c : v.cells) c = uint16_t(rng());
      PaintState state;
      state.top = top;
      MiniTerm term(type, kScreenRows - top);
      for (int step = 0; step < 300; ++step) {
        std::string out;
        if (step == 0) out = CursorTo(codes, 0, 1) + GlyphQuestion(codes);
        if (step == 20) {
          ASSERT_GT(term.reportedCol, 0) << type.name << type.where;
          EXPECT_FALSE(TakeGlyphAnswer(profile, term.reportedCol)) << type.name << type.where;
          LoadPaintCodes(codes, profile);
          EXPECT_EQ(codes.repNonAscii, type.rep && type.repeatsNonAscii) << type.name << type.where;
        }
        PaintScreen(codes, state, v, out);
        term.Feed(out);
        ASSERT_TRUE(Shows(term, v, top)) << type.name << type.where << " top " << top << " step " << step;
        std::string again;
        PaintScreen(codes, state, v, again);
        ASSERT_EQ(again, "") << type.name << ": nothing changed, nothing is sent";
        RandomChange(rng, v);
        if (step % 50 == 49) ForgetTerminal(state, true);
      }
    }
  }
}

std::string Tiparm(const std::string& cap, int a, int b) {
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

// The forms formatted without tiparm give its bytes, and every other form
// still goes to it.
TEST(TerminalPaint, ParametersFormattedAsTiparmDoes) {
  CodesFor("xterm-256color", true);
  const struct {
    const char* cap;
    int a, b;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 0, 0},
      {"\x1b[%i%p1%d;%p2%dH", 24, 79},
      {"\x1b[%i%p1%d;%p2%dH", -5, 1000},
      {"%p1%c\x1b[%p2%{1}%-%db", 'x', 80},
      {"%p1%c\x1b[%p2%{1}%-%db", 0xB0, 2},
      {"%p1%c", 0, 0},  // tiparm's own way with a zero
      {"%p1%c", 300, 0},
      {"%p2%p1%+%d;%p1%{100}%-%d", 7, 9},
      {"%{12}%{300}%+%d", 0, 0},
      {"100%% at %p2%d", 0, 42},
      {"%p2%d%p1%d%i%p1%d%p2%d", 3, 4},
      {"plain $<5>", 1, 2},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 12, 0},
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 200, 0},
      {"%?%p1%t%?%p2%tboth%eone%;%eno%?%p2%tt%;%;!", 1, 0},
      {"%?%p1%t%?%p2%tboth%eone%;%eno%?%p2%tt%;%;!", 0, 1},
      {"%?%p1%t%?%p2%tboth%eone%;%eno%?%p2%tt%;%;!", 1, 1},
      {"%?%p1%{3}%>%p2%{3}%=%*%t%p1%p2%*%d%;.", 4, 3},
      // Left to tiparm: widths, a deep stack, too few values, other operators, overflow.
      {"\x1b[%p1%02d;%p2%03dH", 3, 4},
      {"%?%p1%t%p1%d", 1, 0},
      {"%p1%p2%p1%p2%p1%+%+%+%+%d", 1, 2},
      {"%d", 1, 2},
      {"%p1%x", 255, 0},
      {"%p1%'a'%+%c", 1, 0},
      {"%p1%p2%/%d", 7, 2},
      {"%p1%p1%*%p1%*%d", 100000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCap(c.cap, c.a, c.b), Tiparm(c.cap, c.a, c.b)) << c.cap;
}

// Every parameterised string the painter and the console use, with every
// value they give it, on each terminal type: byte for byte what tiparm makes.
TEST(TerminalPaint, TerminalCodesFormattedAsTiparmDoes) {
  for (const TermType& type : kTypes) {
    PaintCodes codes = CodesFor(type.name, true);
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenCols; ++col)
        ASSERT_EQ(CursorTo(codes, col, row), Tiparm(codes.cup, row, col))
            << type.name << " " << col << "," << row;
    const std::string rep = TerminfoString("rep");
    for (int ch = 1; ch < 256 && !rep.empty(); ++ch)
      for (int n = 1; n <= kScreenCols; ++n)
        ASSERT_EQ(FormatCap(rep, ch, n), Tiparm(rep, ch, n)) << type.name;
    for (const char* name : {"hpa", "cuf", "ech", "ich", "Ss", "setaf", "setab", "csr"}) {
      const std::string cap = TerminfoString(name);
      for (int n = 0; n < 256 && !cap.empty(); ++n)
        ASSERT_EQ(FormatCap(cap, n, kScreenRows - 1), Tiparm(cap, n, kScreenRows - 1))
            << type.name << " " << name;
    }
  }
}

TEST(TerminalPaint, PenChangesSayOnlyWhatDiffers) {
  const struct {
    const char* term;
    int from, to;
    const char* codes;
  } cases[] = {
      {"xterm-256color", -1, 0x07, "\x1b(B\x1b[m\x1b[37;40m"},  // after someone else: the whole reset
      {"xterm-256color", -2, 0x1E, "\x1b[93;44m"},              // from all off: yellow on blue
      {"xterm-256color", 0x07, 0x4F, "\x1b[97;41m"},            // white on red
      {"xterm-256color", 0x4F, 0x47, "\x1b[37m"},               // the background stays
      {"xterm-256color", 0x07, 0x86, "\x1b[33;5m"},             // blinking brown
      {"xterm-256color", 0x86, 0x06, "\x1b[0;33;40m"},          // blink off: everything off first
      {"xterm", 0x0F, 0x07, "\x1b[0;37;40m"},                   // bold was the bright colour
      {"xterm", 0x07, 0x0F, "\x1b[1m"},
      {"vt100", 0x07, 0x70, "\x1b[7m"},  // no colours: reverse for light
      {"vt100", 0x70, 0x0F, "\x1b[0;1m"},
      {"vt100", 0x07, 0x03, ""},  // looks the same
  };
  for (const auto& c : cases) {
    PaintCodes codes = CodesFor(c.term, true);
    EXPECT_EQ(PenChange(codes, c.from, c.to), c.codes) << c.term << " " << c.from << " -> " << c.to;
  }
}

TEST(TerminalPaint, BlankCellsWhoseForegroundAloneChangesAreLeftAlone) {
  PaintCodes codes = CodesFor("xterm-256color", true);
  VideoState v;
  for (uint16_t& c : v.cells) c = 0x1720;
  PaintState state;
  std::string out;
  PaintScreen(codes, state, v, out);
  for (uint16_t& c : v.cells) c = 0x1E20;
  v.cells[0] = 0x1E00;  // code 0 and 255 show as blanks too
  v.cells[1] = 0x1EFF;
  out.clear();
  PaintScreen(codes, state, v, out);
  EXPECT_EQ(out, "");
  v.cells[5] = 0x2E20;  // another background does show
  PaintScreen(codes, state, v, out);
  EXPECT_NE(out, "");
}

// Where writing the bottom-right cell scrolls and the terminal cannot insert,
// that cell is left as the terminal has it; everything else is drawn.
TEST(TerminalPaint, BottomRightCellLeftAloneWithoutAWayToInsert) {
  const TermType& ansi = kTypes[6];
  ASSERT_STREQ(ansi.name, "ansi");
  PaintCodes codes = CodesFor("ansi", true);
  codes.smir = codes.rmir = codes.ich = codes.ich1 = "";
  VideoState v;
  for (uint16_t& c : v.cells) c = 0x1E41;
  PaintState state;
  MiniTerm term(ansi);
  std::string out;
  PaintScreen(codes, state, v, out);
  term.Feed(out);
  EXPECT_TRUE(Shows(term, v, 0, true));
  EXPECT_EQ(term.cells[24][79].ch, U' ');
  // On a larger terminal that cell is not the corner and is drawn.
  state.lastIsCorner = false;
  ForgetTerminal(state, true);
  MiniTerm larger(ansi, 26);
  out.clear();
  PaintScreen(codes, state, v, out);
  larger.Feed(out);
  EXPECT_TRUE(Shows(larger, v));
}

TEST(TerminalPaint, AsciiLookAlikesWithoutUtf8) {
  PaintCodes codes = CodesFor("xterm-256color", false);
  VideoState v;
  for (uint16_t& c : v.cells) c = 0x0720;
  const uint8_t line[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xBA, 0xCD, 0xB0, 0xDB, 0x82, 0x18, 0xF8};
  for (int i = 0; i < int(sizeof line); ++i) v.cells[i] = uint16_t(0x0700 | line[i]);
  PaintState state;
  std::string out;
  PaintScreen(codes, state, v, out);
  EXPECT_NE(out.find("+-+||=##e^o"), std::string::npos);
  for (char c : out) EXPECT_LT(uint8_t(c), 0x80);
}

TEST(TerminalPaint, OverlayThenPresentIsRightAgain) {
  PaintCodes codes = CodesFor("xterm-256color", true);
  VideoState v;
  for (uint16_t& c : v.cells) c = 0x0E20;
  PaintState state;
  MiniTerm term(kTypes[0]);
  std::string out;
  PaintScreen(codes, state, v, out);
  PaintOverlay(codes, state, 15, 25, " *** Press any Key *** ", 0x1B, out);
  PaintOverlay(codes, state, 75, 3, "cut at the edge", 0x4F, out);
  term.Feed(out);
  ASSERT_TRUE(term.fault.empty()) << term.fault;
  EXPECT_EQ(term.cells[24][16].ch, U'*');
  EXPECT_EQ(Shown(term.cells[24][16], false), Expected(kTypes[0], 0x1B, false));
  EXPECT_EQ(term.cells[2][79].ch, U't');
  EXPECT_EQ(term.cells[2][78].ch, U'a');
  out.clear();
  v.cells[0] = 0x0E41;
  PaintScreen(codes, state, v, out);
  term.Feed(out);
  EXPECT_TRUE(Shows(term, v));
}

TEST(TerminalPaint, CursorShapes) {
  PaintCodes codes = CodesFor("xterm-256color", true);
  VideoState v;
  for (uint16_t& c : v.cells) c = 0x0720;
  PaintState state;
  MiniTerm term(kTypes[0]);
  const CursorShape shapes[] = {CursorShape::Block, CursorShape::Hidden, CursorShape::Normal};
  const int styles[] = {2, 2, 0};
  for (int i = 0; i < 3; ++i) {
    v.shape = shapes[i];
    v.curX = uint8_t(10 + i);
    std::string out;
    PaintScreen(codes, state, v, out);
    term.Feed(out);
    EXPECT_TRUE(Shows(term, v)) << i;
    EXPECT_EQ(term.style, styles[i]) << i;
  }
}
