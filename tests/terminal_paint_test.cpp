#include "platform/console/terminal_paint.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <random>
#include <string>

#include "platform/text/text.h"

namespace {

PaintCodes CodesFor(const char* term, bool utf8) {
  if (cur_term) del_curterm(cur_term);
  int err = 0;
  EXPECT_EQ(setupterm(term, STDOUT_FILENO, &err), OK) << term;
  PaintCodes codes;
  std::string error;
  EXPECT_TRUE(LoadPaintCodes(codes, utf8, error)) << error;
  return codes;
}

// Just enough of an xterm to replay what the painter sends: cursor address,
// clear, SGR colours, cursor visibility and style, UTF-8 text. Anything else,
// and text past the right edge, counts as a fault.
struct MiniTerm {
  struct Cell {
    char32_t ch = ' ';
    int fg = 7, bg = 0;
    bool bold = false, blink = false;
  };
  Cell cells[kScreenRows][kScreenCols];
  Cell pen;
  int col = 0, row = 0;
  bool visible = true;
  int style = 0;
  std::string fault;

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      int v = p[i];
      if (v == 0) pen = Cell();
      else if (v == 1) pen.bold = true;
      else if (v == 5) pen.blink = true;
      else if (v >= 30 && v <= 37) pen.fg = v - 30;
      else if (v >= 40 && v <= 47) pen.bg = v - 40;
      else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
      else if (v == 38 && i + 2 < p.size() && p[i + 1] == 5) pen.fg = p[i + 2], i += 2;
      else if (v == 48 && i + 2 < p.size() && p[i + 1] == 5) pen.bg = p[i + 2], i += 2;
      else fault = "SGR " + std::to_string(v);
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
        bool priv = j < s.size() && s[j] == '?';
        if (priv) ++j;
        std::vector<int> p;
        int v = -1;
        for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
          if (s[j] == ';') p.push_back(v < 0 ? 0 : v), v = -1;
          else v = (v < 0 ? 0 : v * 10) + (s[j] - '0');
        }
        p.push_back(v < 0 ? 0 : v);
        bool space = j < s.size() && s[j] == ' ';
        if (space) ++j;
        if (j >= s.size()) { fault = "cut sequence"; return; }
        char f = s[j];
        i = j + 1;
        if (space && f == 'q') style = p[0];
        else if (priv && (f == 'h' || f == 'l')) {
          for (int m : p) if (m == 25) visible = f == 'h';
        } else if (f == 'H') row = (p[0] ? p[0] : 1) - 1, col = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
        else if (f == 'J' && p[0] == 2) {
          for (auto& r : cells) for (Cell& c : r) c = Cell(), c.fg = -1, c.bg = -1;  // default colours
        } else if (f == 'm') Sgr(p);
        else fault = std::string("CSI ") + f;
      } else if (b < 0x20) {
        fault = "control " + std::to_string(b);
      } else {
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t u = n == 1 ? b : b & (0x3F >> n);
        for (int k = 1; k < n; ++k) u = u << 6 | (uint8_t(s[i + size_t(k)]) & 0x3F);
        i += size_t(n);
        if (col >= kScreenCols || row >= kScreenRows) { fault = "text beyond the screen"; return; }
        Cell c = pen;
        c.ch = u;
        cells[row][col++] = c;
      }
    }
  }

  // The DOS attribute the cell shows.
  int Attr(int c, int r) const {
    static const int kTermToDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const Cell& x = cells[r][c];
    if (x.fg < 0 || x.fg > 15 || x.bg < 0 || x.bg > 7) return -1;
    int fg = kTermToDos[x.fg & 7] | (x.fg & 8) | (x.bold ? 8 : 0);
    return (x.blink ? 0x80 : 0) | kTermToDos[x.bg] << 4 | fg;
  }
};

// Compares what the mini terminal shows with video memory.
::testing::AssertionResult Shows(const MiniTerm& t, const VideoState& v) {
  if (!t.fault.empty()) return ::testing::AssertionFailure() << t.fault;
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) {
      uint16_t cell = v.cells[r * kScreenCols + c];
      if (t.cells[r][c].ch != Cp437ToUnicode(uint8_t(cell)) || t.Attr(c, r) != cell >> 8)
        return ::testing::AssertionFailure() << "cell " << c + 1 << "," << r + 1 << " shows U+"
                                             << std::hex << uint32_t(t.cells[r][c].ch) << " attr "
                                             << t.Attr(c, r) << ", want " << cell;
    }
  if (v.shape != CursorShape::Hidden && (t.col != v.curX || t.row != v.curY))
    return ::testing::AssertionFailure() << "cursor at " << t.col << "," << t.row;
  if (t.visible != (v.shape != CursorShape::Hidden))
    return ::testing::AssertionFailure() << "cursor visibility";
  return ::testing::AssertionSuccess();
}

void RandomChange(std::mt19937& rng, VideoState& v) {
  switch (rng() % 4) {
    case 0:  // a few single cells
      for (int k = int(rng() % 5); k >= 0; --k) v.cells[rng() % 2000] = uint16_t(rng());
      break;
    case 1: {  // a run of text in one attribute
      int r = int(rng() % kScreenRows), c = int(rng() % kScreenCols), n = int(rng() % 30);
      uint16_t attr = uint16_t((rng() % 256) << 8);
      for (int i = 0; i < n && c + i < kScreenCols; ++i) v.cells[r * kScreenCols + c + i] = uint16_t(attr | (0x20 + rng() % 0xE0));
      break;
    }
    case 2: {  // the same attribute with a few characters changed: gaps to bridge
      int r = int(rng() % kScreenRows);
      for (int c = 0; c < kScreenCols; ++c) v.cells[r * kScreenCols + c] = uint16_t(0x1E00 | 'a');
      break;
    }
    default:
      v.curX = uint8_t(rng() % kScreenCols);
      v.curY = uint8_t(rng() % kScreenRows);
      v.shape = CursorShape(rng() % 3);
      break;
  }
  if (rng() % 3 == 0) {
    int r = int(rng() % kScreenRows);
    for (int c = 0; c < kScreenCols; c += 1 + int(rng() % 4)) v.cells[r * kScreenCols + c] ^= uint16_t(1 + rng() % 3);
  }
}

}  // namespace

TEST(TerminalPaint, TerminalAlwaysShowsTheLastPicture) {
  PaintCodes codes = CodesFor("xterm-256color", true);
  std::mt19937 rng(7);
  VideoState v;
  for (uint16_t& c : v.cells) c = uint16_t(rng());
  PaintState state;
  MiniTerm term;
  for (int step = 0; step < 400; ++step) {
    std::string out;
    PaintScreen(codes, state, v, out);
    term.Feed(out);
    ASSERT_TRUE(Shows(term, v)) << "step " << step;
    std::string again;
    PaintScreen(codes, state, v, again);
    ASSERT_EQ(again, "") << "nothing changed, nothing is sent";
    RandomChange(rng, v);
  }
}

TEST(TerminalPaint, EightColourTerminalShowsBrightAsBold) {
  PaintCodes codes = CodesFor("xterm", true);
  VideoState v;
  for (int i = 0; i < 2000; ++i) v.cells[i] = uint16_t((i % 256) << 8 | 'x');
  PaintState state;
  MiniTerm term;
  std::string out;
  PaintScreen(codes, state, v, out);
  term.Feed(out);
  EXPECT_TRUE(Shows(term, v));
  for (int code = 90; code <= 97; ++code)  // no 16-colour codes
    EXPECT_EQ(out.find("\x1b[" + std::to_string(code) + "m"), std::string::npos) << code;
}

TEST(TerminalPaint, DosColoursInTerminalOrder) {
  PaintCodes codes = CodesFor("xterm-256color", true);
  const struct { uint8_t attr; const char* sgr; } cases[] = {
      {0x07, "\x1b(B\x1b[m\x1b[37m\x1b[40m"},
      {0x1E, "\x1b(B\x1b[m\x1b[93m\x1b[44m"},   // yellow on blue
      {0x4F, "\x1b(B\x1b[m\x1b[97m\x1b[41m"},   // white on red
      {0x30, "\x1b(B\x1b[m\x1b[30m\x1b[46m"},   // black on cyan
      {0x86, "\x1b(B\x1b[m\x1b[33m\x1b[40m\x1b[5m"},  // blinking brown
  };
  for (const auto& c : cases) EXPECT_EQ(codes.pen[c.attr], c.sgr) << int(c.attr);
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
  MiniTerm term;
  std::string out;
  PaintScreen(codes, state, v, out);
  PaintOverlay(codes, state, 15, 25, " *** Press any Key *** ", 0x1B, out);
  PaintOverlay(codes, state, 75, 3, "cut at the edge", 0x4F, out);
  term.Feed(out);
  ASSERT_TRUE(term.fault.empty()) << term.fault;
  EXPECT_EQ(term.cells[24][16].ch, U'*');
  EXPECT_EQ(term.Attr(16, 24), 0x1B);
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
  MiniTerm term;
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
