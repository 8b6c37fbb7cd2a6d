/*
 * Shows a text one screenful at a time and lets keys and the wheel move through it. PagerLines
 * first cuts the text into rows of screen width. RunPager then goes round one loop: lay out, draw
 * everything from the Pager state, wait for an event, change the state. Each move goes through
 * ScrollTo, which keeps the top line in range. A search looks at one screen row at a time, so a
 * phrase split by wrapping is not found.
 */
#include "companions/morveth/pager.h"

#include <cstdio>

#include "platform/console/console.h"
#include "platform/console/terminal_profile.h"
#include "platform/kits/line_editor.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace {

constexpr int kWheelLines = 3;
constexpr int kSearchMax = 60;

struct Pager {
  // Borrowed, not copied: the caller's lines must outlive the pager.
  const std::vector<std::string>& lines;
  std::string title = {};
  int top = 0;
  int firstRow = 1;         // of the text: 2 where the terminal does not show row 1
  std::string search = {};  // upper-cased
  // An index from 0, held apart from top because the last page cannot scroll up to its matches:
  // with 100 lines on 24 rows, matches at 80 and 90 both leave top at 76, yet n still steps from
  // one to the other.
  int matchLine = -1;       // where the last search stopped
  std::string note = {};    // shown instead of the key help until the next key
  uint8_t textAttr = 0x07, statusAttr = 0x70, matchAttr = 0x4F;
};

int TextRows(const Pager& p) { return kScreenRows - p.firstRow; }

int MaxTop(const Pager& p) {
  int n = int(p.lines.size()) - TextRows(p);
  return n > 0 ? n : 0;
}

void ScrollTo(Pager& p, int top) {
  int max = MaxTop(p);
  p.top = top < 0 ? 0 : top > max ? max : top;
}

void DrawTextRow(const Pager& p, int row, const std::string& line) {
  std::string upper = p.search.empty() ? std::string() : UpperCase(line);
  std::vector<bool> lit(line.size(), false);
  // Matches do not overlap, as each look starts past the whole of the last one: AA in AAA lights
  // two cells.
  for (size_t at = p.search.empty() ? std::string::npos : upper.find(p.search); at != std::string::npos;
       at = upper.find(p.search, at + p.search.size()))
    for (size_t i = at; i < at + p.search.size(); ++i) lit[i] = true;
  // Cells past the line's end are written as blanks, or what stood there before would remain.
  for (int col = 1; col <= kScreenCols; ++col) {
    size_t i = size_t(col - 1);
    bool in = i < line.size();
    PutCell(col, row, in ? uint8_t(line[i]) : ' ', in && lit[i] ? p.matchAttr : p.textAttr);
  }
}

void DrawStatus(const Pager& p) {
  std::string bar = " " + p.title.substr(0, 22);
  bar.resize(24, ' ');
  char where[24];
  int n = int(p.lines.size());
  int last = p.top + TextRows(p) < n ? p.top + TextRows(p) : n;
  // Counted from 1: 100 lines on 24 rows with top at 76 show 77-100/100, and an empty text 0-0/0.
  std::snprintf(where, sizeof where, "%d-%d/%d", n ? p.top + 1 : 0, last, n);
  bar += where;
  bar.resize(37, ' ');
  bar += p.note.empty() ? std::string(" \x18\x19 PgUp PgDn Home End  / Search  n Next  q Quit") : p.note;
  bar.resize(kScreenCols, ' ');
  PutText(1, kScreenRows, bar, p.statusAttr);
}

void Draw(const Pager& p) {
  if (p.firstRow > 1) {
    std::string banner = p.title.substr(0, kScreenCols);
    // The title is cut to the screen's width first, or this unsigned subtraction could wrap round.
    banner.insert(0, (kScreenCols - banner.size()) / 2, ' ');
    banner.resize(kScreenCols, ' ');
    PutText(1, 1, banner, p.textAttr);
  }
  for (int r = 0; r < TextRows(p); ++r) {
    size_t i = size_t(p.top + r);
    DrawTextRow(p, p.firstRow + r, i < p.lines.size() ? p.lines[i] : std::string());
  }
  DrawStatus(p);
}

// The next line from `from` on that holds the search text, going round to
// the top once; -1 when none does.
int FindFrom(const Pager& p, int from, bool& wrapped) {
  int n = int(p.lines.size());
  wrapped = false;
  for (int k = 0; k < n; ++k) {
    int i = (from + k) % n;
    if (from + k >= n) wrapped = true;
    if (UpperCase(p.lines[size_t(i)]).find(p.search) != std::string::npos) return i;
  }
  return -1;
}

void SearchOn(Pager& p, int from) {
  if (p.search.empty()) {
    p.note = " Press / to search";
    return;
  }
  // Left unset when there are no lines, but then i is -1 and the return below comes before it is
  // read.
  bool wrapped;
  int i = p.lines.empty() ? -1 : FindFrom(p, from, wrapped);
  if (i < 0) {
    p.note = " Not found: " + p.search;
    return;
  }
  p.matchLine = i;
  ScrollTo(p, i);
  if (wrapped) p.note = " Search went on from the top";
}

void AskSearch(Pager& p) {
  std::string text;
  PutText(1, kScreenRows, std::string(kScreenCols, ' '), p.statusAttr);
  bool given = ReadLine(1, kScreenRows, "/", kSearchMax, p.statusAttr, p.statusAttr, p.matchAttr, text);
  SetCursorShape(CursorShape::Hidden);
  // Giving up or entering nothing keeps the earlier search and its lit matches.
  if (!given || text.empty()) return;
  p.search = UpperCase(text);
  SearchOn(p, p.top + 1);
}

}  // namespace

std::vector<std::string> PagerLines(std::string_view utf8) {
  std::vector<std::string> out;
  std::string text = Utf8ToCp437(utf8), line;
  // Cut where it stands, never by erasing its front: a file of one long line
  // costs as much as the same bytes in short ones.
  auto flush = [&] {
    size_t at = 0;
    // The body runs once even for an empty line, which must keep its row; a line of exactly
    // kScreenCols gets no empty row after it.
    do {
      out.push_back(line.substr(at, kScreenCols));
      at += kScreenCols;
    } while (at < line.size());
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      flush();
    } else if (c == '\t') {
      // At length 10 this adds 6 blanks to reach 16; at a multiple of 8 it adds a full 8.
      line.append(8 - line.size() % 8, ' ');
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) flush();
  return out;
}

void RunPager(const std::vector<std::string>& lines, std::string_view title) {
  Pager p{lines};
  p.title = std::string(title);
  if (Monochrome(TheConsole().Profile())) p.matchAttr = 0x70;
  SetWindow(1, 1, kScreenCols, kScreenRows);
  SetCursorShape(CursorShape::Hidden);
  for (;;) {
    // Laid out again for the rows shown, which a resize changes.
    p.firstRow = 1 + TheConsole().HiddenTopRows();
    // More rows lower the largest top, so the old one is put back in range before drawing.
    ScrollTo(p, p.top);
    Draw(p);
    InputEvent e = WaitEvent(-1);
    // Cleared after the note was drawn and before the event is handled, so that a search below can
    // leave a new one.
    p.note.clear();
    if (e.kind == InputEvent::Mouse) {
      if (e.buttons & MouseWheelUp) ScrollTo(p, p.top - kWheelLines);
      if (e.buttons & MouseWheelDown) ScrollTo(p, p.top + kWheelLines);
      continue;
    }
    if (e.kind != InputEvent::Key) continue;
    uint8_t ch = uint8_t(e.key & 0xFF);
    if (ch == 27 || ch == 'q' || ch == 'Q') break;
    switch (e.key) {
      case Key::Up: ScrollTo(p, p.top - 1); continue;
      case Key::Down:
      case Key::Enter: ScrollTo(p, p.top + 1); continue;
      case Key::PgUp: ScrollTo(p, p.top - TextRows(p)); continue;
      case Key::PgDn: ScrollTo(p, p.top + TextRows(p)); continue;
      case Key::Home: ScrollTo(p, 0); continue;
      case Key::End: ScrollTo(p, MaxTop(p)); continue;
      default: break;
    }
    if (ch == ' ')
      ScrollTo(p, p.top + TextRows(p));
    else if (ch == '/')
      AskSearch(p);
    else if (ch == 'n' || ch == 'N')
      SearchOn(p, p.matchLine >= 0 ? p.matchLine + 1 : p.top + 1);
  }
  SetCursorShape(CursorShape::Normal);
}
