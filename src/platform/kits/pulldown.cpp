/*
 * Runs a modal pull-down menu in text mode: a boxed bar of headings and a box of picks under the
 * current one, worked by keyboard or mouse. PullDown has Parse turn the flat definition into a
 * Menu with its geometry settled, then alternates Draw and Handle until Handle ends the loop.
 * Handle changes just the Position and the chosen flag; Draw rebuilds the screen from that
 * Position and the cells saved at the start. Parse must succeed first, since the border map is
 * indexed with its coordinates unchecked.
 */
#include "platform/kits/pulldown.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/console/console.h"
#include "platform/keys/keys.h"
#include "platform/video/video.h"

// Called by Handle on F1; while it is null the key does nothing.
void (*PullDownHelp)() = nullptr;

namespace {

struct Entry {
  // A view into the caller's definition, which has to stay alive and unchanged while the menu
  // runs.
  std::string_view text;
  int hot = -1;  // index of the hot letter in text, -1 for none
};

struct Heading {
  Entry title;
  Entry picks[kPullDownMaxPicks];
  int pickCount = 0;
  int col = 0;                    // absolute, 1-based column of the title
  int boxLeft = 0, boxRight = 0;  // the pull-down's outer columns
};

struct Menu {
  Heading headings[kPullDownMaxHeadings];
  int count = 0;
  int barLeft = 0, barRight = 0, barTop = 0;
  int Row() const { return barTop + 1; }     // the row of the headings
  int BoxTop() const { return barTop + 2; }  // the pull-down shares the bar's bottom edge
};

Entry MakeEntry(std::string_view text) {
  Entry e;
  e.text = text;
  e.hot = PullDownHotIndex(text);
  return e;
}

// 0 stands for no hot letter. Handle drops keys that are no letter before it searches, so 0 is not
// looked up and cannot match such an entry.
uint8_t HotLetter(const Entry& e) { return e.hot < 0 ? 0 : uint8_t(e.text[size_t(e.hot)]); }

// Sorts the entries under their headings, then sets the title columns, then the boxes, which hang
// from those columns. m has to come in empty because m.count is counted up from what it holds;
// after an error it is half filled and not fit to draw.
int Parse(const Text<30>* def, int count, const PullDownSettings& s, Menu& m) {
  bool ended = false;
  for (int i = 0; i < count && !ended; ++i) {
    std::string_view entry = def[i].view();
    // The end mark is exactly two backslashes, tested before the single backslash that would take
    // it for a heading. Entries after it are not read.
    if (entry == "\\\\") {
      ended = true;
    } else if (!entry.empty() && entry[0] == '\\') {
      if (m.count == kPullDownMaxHeadings) return PullDownTooManyHeadings;
      m.headings[m.count++].title = MakeEntry(entry.substr(1));
    } else {
      // An empty entry lands here too and becomes a blank pick.
      if (m.count == 0) return PullDownPickFirst;
      Heading& h = m.headings[m.count - 1];
      if (h.pickCount == kPullDownMaxPicks) return PullDownTooManyPicks;
      h.picks[h.pickCount++] = MakeEntry(entry);
    }
  }
  if (!ended) return PullDownNoEnd;
  if (m.count < 2) return PullDownTooFewHeadings;

  int gap = std::max(s.gap, 0);
  m.barLeft = s.left;
  m.barTop = s.top;
  // With left 1, gap 2 and the titles File and Edit, File starts at 1 + 1 + 2 = 4, Edit at 4 + 4 +
  // 2 = 10, and the right border falls on 10 + 4 + 2 = 16.
  int col = s.left + 1 + gap;
  for (int i = 0; i < m.count; ++i) {
    Heading& h = m.headings[i];
    if (h.pickCount == 0) return PullDownNoPicks;
    h.col = col;
    col += int(h.title.text.size()) + gap;
  }
  m.barRight = col;
  if (s.left < 1 || m.barRight > kScreenCols) return PullDownTooWide;
  if (s.top < 1) return PullDownTooLow;

  for (int i = 0; i < m.count; ++i) {
    Heading& h = m.headings[i];
    if (m.BoxTop() + h.pickCount + 1 > kScreenRows) return PullDownTooLow;
    int width = 0;
    for (int p = 0; p < h.pickCount; ++p) width = std::max(width, int(h.picks[p].text.size()));
    // Below the title, pushed left where it would leave the screen.
    h.boxLeft = h.col - 1;
    h.boxRight = h.boxLeft + width + 1;
    // On 80 columns a box 20 characters wide inside, under a title at column 70, would span 69 to
    // 90; it becomes 59 to 80, which still leaves 60 to 79 for the text.
    if (h.boxRight > kScreenCols) {
      h.boxRight = kScreenCols;
      h.boxLeft = kScreenCols - width - 1;
    }
  }
  return PullDownOk;
}

// Line directions of a border cell; where the bar and a pull-down meet, the
// directions of both add up to the joining character.
enum : uint8_t { Up = 1, Down = 2, Left = 4, Right = 8 };

// A box's upper left corner (Down, Right) on the bar's bottom edge (Left, Right) adds up to Left,
// Right, Down and gives 0xC2.
uint8_t LineChar(uint8_t dirs) {
  switch (dirs) {
    case Left | Right: return 0xC4;
    case Up | Down: return 0xB3;
    case Down | Right: return 0xDA;
    case Down | Left: return 0xBF;
    case Up | Right: return 0xC0;
    case Up | Left: return 0xD9;
    case Left | Right | Down: return 0xC2;
    case Left | Right | Up: return 0xC1;
    case Up | Down | Left: return 0xB4;
    case Up | Down | Right: return 0xC3;
    default: return 0xC5;
  }
}

using LineMap = uint8_t[kScreenRows][kScreenCols];

// Directions are ORed in, so the order of the boxes does not matter and shared cells keep the
// lines of both.
void AddBox(LineMap& lines, int x1, int y1, int x2, int y2) {
  for (int x = x1; x <= x2; ++x) {
    uint8_t sides = uint8_t((x > x1 ? Left : 0) | (x < x2 ? Right : 0));
    lines[y1 - 1][x - 1] |= uint8_t(sides | (x == x1 || x == x2 ? Down : 0));
    lines[y2 - 1][x - 1] |= uint8_t(sides | (x == x1 || x == x2 ? Up : 0));
  }
  for (int y = y1 + 1; y < y2; ++y) {
    lines[y - 1][x1 - 1] |= Up | Down;
    lines[y - 1][x2 - 1] |= Up | Down;
  }
}

void Fill(int col, int row, int count, uint8_t attr) {
  for (int i = 0; i < count; ++i) PutCell(col + i, row, ' ', attr);
}

void PutEntry(int col, int row, const Entry& e, uint8_t attr, uint8_t hotAttr) {
  for (size_t i = 0; i < e.text.size(); ++i)
    PutCell(col + int(i), row, uint8_t(e.text[i]), int(i) == e.hot ? hotAttr : attr);
}

struct Position {
  int heading = 0;  // 0-based
  int pick = 0;
  bool open = false;
};

void Draw(const Menu& m, const PullDownColours& c, const Position& at, const uint16_t* saved) {
  // Starting from the saved screen is what makes a folded or moved pull-down disappear.
  std::copy(saved, saved + kScreenRows * kScreenCols, Video.cells);
  LineMap lines = {};
  const Heading& cur = m.headings[at.heading];
  AddBox(lines, m.barLeft, m.barTop, m.barRight, m.barTop + 2);
  if (at.open) AddBox(lines, cur.boxLeft, m.BoxTop(), cur.boxRight, m.BoxTop() + cur.pickCount + 1);
  for (int y = 0; y < kScreenRows; ++y)
    for (int x = 0; x < kScreenCols; ++x)
      if (lines[y][x]) PutCell(x + 1, y + 1, LineChar(lines[y][x]), c.border);

  Fill(m.barLeft + 1, m.Row(), m.barRight - m.barLeft - 1, c.normal);
  for (int i = 0; i < m.count; ++i) {
    const Heading& h = m.headings[i];
    bool lit = i == at.heading;
    PutEntry(h.col, m.Row(), h.title, lit ? c.heading : c.normal, lit ? c.heading : c.hot);
  }
  if (!at.open) return;
  for (int p = 0; p < cur.pickCount; ++p) {
    bool lit = p == at.pick;
    uint8_t attr = lit ? c.pick : c.normal;
    int row = m.BoxTop() + 1 + p;
    Fill(cur.boxLeft + 1, row, cur.boxRight - cur.boxLeft - 1, attr);
    PutEntry(cur.boxLeft + 1, row, cur.picks[p], attr, lit ? c.pick : c.hot);
  }
}

// The first match wins when entries share a letter. LetterOf gives upper case and the comparison
// is exact, so a lower-case hot letter would not be found.
int FindHot(const Entry* entries, int count, uint8_t letter) {
  for (int i = 0; i < count; ++i)
    if (HotLetter(entries[i]) == letter) return i;
  return -1;
}

uint8_t LetterOf(uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 'a' + 'A');
  return ch >= 'A' && ch <= 'Z' ? ch : 0;
}

bool Inside(int col, int row, int x1, int y1, int x2, int y2) {
  return col >= x1 && col <= x2 && row >= y1 && row <= y2;
}

// What a key or click does. Returns true when the menu ends.
bool Handle(const Menu& m, const InputEvent& ev, Position& at, bool& chosen) {
  const Heading& cur = m.headings[at.heading];
  // Wraps at both ends: with 3 headings, -1 becomes (-1 + 3) % 3 = 2. The pick returns to 0
  // because the new heading may have fewer picks; whether the box is open stays as it was.
  auto moveTo = [&](int heading) {
    at.heading = (heading + m.count) % m.count;
    at.pick = 0;
  };

  if (ev.kind == InputEvent::Mouse) {
    if (!(ev.buttons & MouseLeft)) return false;
    int col = ev.col, row = ev.row;
    if (at.open &&
        Inside(col, row, cur.boxLeft + 1, m.BoxTop() + 1, cur.boxRight - 1, m.BoxTop() + cur.pickCount)) {
      at.pick = row - m.BoxTop() - 1;
      chosen = true;
      return true;
    }
    if (row == m.Row()) {
      for (int i = 0; i < m.count; ++i) {
        const Heading& h = m.headings[i];
        if (col >= h.col && col < h.col + int(h.title.text.size())) {
          // A click on the title whose box is already open keeps the highlighted pick.
          if (i != at.heading || !at.open) moveTo(i);
          at.open = true;
          return false;
        }
      }
    }
    // A click off the menu folds the pull-down away, like Esc; it never leaves the menu.
    bool onBar = Inside(col, row, m.barLeft, m.barTop, m.barRight, m.barTop + 2);
    bool onBox =
        at.open && Inside(col, row, cur.boxLeft, m.BoxTop(), cur.boxRight, m.BoxTop() + cur.pickCount + 1);
    if (!onBar && !onBox) at.open = false;
    return false;
  }
  if (ev.kind != InputEvent::Key) return false;

  switch (ev.key) {
    case Key::Left: moveTo(at.heading - 1); return false;
    case Key::Right: moveTo(at.heading + 1); return false;
    case Key::Up:
      if (at.open) at.pick = (at.pick + cur.pickCount - 1) % cur.pickCount;
      return false;
    case Key::Down:
      // From the folded state Down just opens the box and keeps the pick, so open is tested before
      // it is set.
      if (at.open) at.pick = (at.pick + 1) % cur.pickCount;
      at.open = true;
      return false;
    case Key::Home:
      if (at.open)
        at.pick = 0;
      else
        moveTo(0);
      return false;
    case Key::End:
      if (at.open)
        at.pick = cur.pickCount - 1;
      else
        moveTo(m.count - 1);
      return false;
    case Key::Enter:
      if (!at.open) {
        at.open = true;
        return false;
      }
      chosen = true;
      return true;
    case Key::Esc:
      if (!at.open) return true;
      at.open = false;
      return false;
    case Key::F1:
      if (PullDownHelp) PullDownHelp();
      return false;
    default: break;
  }

  uint8_t letter = LetterOf(ev.key);
  if (!letter) return false;
  // An open box takes letters for its own picks, and a hit chooses at once without Enter; headings
  // are searched while it is folded.
  if (at.open) {
    int p = FindHot(cur.picks, cur.pickCount, letter);
    if (p < 0) return false;
    at.pick = p;
    chosen = true;
    return true;
  }
  for (int i = 0; i < m.count; ++i) {
    if (HotLetter(m.headings[i].title) == letter) {
      moveTo(i);
      at.open = true;
      break;
    }
  }
  return false;
}

}  // namespace

// The limits in the texts are written out and do not follow the constants Parse checks against.
std::string PullDownErrorText(int error) {
  switch (error) {
    case PullDownOk: return "";
    case PullDownNoEnd: return "menu definition has no end entry";
    case PullDownPickFirst: return "menu definition has a pick before its first heading";
    case PullDownTooFewHeadings: return "menu definition has fewer than 2 headings";
    case PullDownTooManyHeadings: return "menu definition has more than 8 headings";
    case PullDownNoPicks: return "menu definition has a heading without picks";
    case PullDownTooManyPicks: return "menu definition has more than 10 picks under one heading";
    case PullDownTooWide: return "menu bar does not fit in 80 columns";
    case PullDownTooLow: return "pull-down menu does not fit below its menu bar";
    default: return "menu definition refused";
  }
}

// heading and pick are 1-based both ways: on entry the place to start, with a value out of range
// falling back to the first; on return the choice, or 0 and 0 when the user left with Esc. A
// refused definition returns its error before the screen is touched and leaves both as they were.
int PullDown(const Text<30>* def, int count, const PullDownSettings& settings, int& heading, int& pick) {
  Menu m;
  int error = Parse(def, count, settings, m);
  if (error != PullDownOk) return error;

  Position at;
  at.heading = heading >= 1 && heading <= m.count ? heading - 1 : 0;
  const Heading& first = m.headings[at.heading];
  at.pick = pick >= 1 && pick <= first.pickCount ? pick - 1 : 0;
  at.open = true;

  uint16_t saved[kScreenRows * kScreenCols];
  std::copy(std::begin(Video.cells), std::end(Video.cells), saved);
  bool chosen = false;
  for (;;) {
    Draw(m, settings.colours, at, saved);
    if (Handle(m, WaitEvent(-1), at, chosen)) break;
  }
  std::copy(std::begin(saved), std::end(saved), Video.cells);
  heading = chosen ? at.heading + 1 : 0;
  pick = chosen ? at.pick + 1 : 0;
  return PullDownOk;
}
