/*
 * Shows a framed list of items in columns, lets the user move through it, and reports the item and
 * the command that ended it. RunPickWindow works out the layout in a PickList, saves the cells and
 * cursor shape it will disturb, runs Interact and puts them back. Interact alternates between Draw
 * and one event; moves, searches and clicks only change the choice and the scroll position, and
 * the next Draw makes them visible. Items run down each column first, so item / rows is the column
 * and item % rows the row. Frame characters, keys, mouse, help and search mode are read from
 * PickKit while the list runs.
 */
#include "platform/kits/pick_kit.h"

#include <cstring>
#include <vector>

#include "platform/console/console.h"
#include "platform/keys/keys.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

PickKitSettings PickKit;

void SetPickFrameChars(const uint8_t chars[6]) { std::memcpy(PickKit.frameChars, chars, 6); }

// Looks for the key before checking for room, so a bound key can get a new command even when the
// table is full.
bool AddPickKey(uint16_t key, uint8_t command) {
  for (int i = 0; i < PickKit.extraCount; ++i) {
    if (PickKit.extra[i].key == key) {
      PickKit.extra[i].command = command;
      return true;
    }
  }
  if (PickKit.extraCount >= kPickExtraKeys) return false;
  PickKit.extra[PickKit.extraCount++] = PickExtraKey{key, command};
  return true;
}

namespace {

enum class Move { None, Prev, Next, PageBack, PageOn, PrevColumn, NextColumn, First, Last };

// State of one open list. The colours and the header are borrowed from the caller and must outlive
// the run. Item numbers are 0-based here and become 1-based where they go to the callbacks or the
// outcome.
struct PickList {
  PickItemTextFn itemText;
  int count;
  const uint8_t* colours;
  std::string_view header;
  int x1, y1, x2, y2;  // the frame, absolute 1-based; y2 already raised
  int inner;           // interior width
  int columns, columnWidth;
  int rows;        // item rows of the whole list (ceil(count / columns))
  int visible;     // item rows inside the frame
  int choice = 0;  // highlighted item, 0-based
  int top = 0;     // first visible item row
  std::string search;
};

void DrawFrame(const PickList& l) {
  const uint8_t* fc = PickKit.frameChars;
  uint8_t attr = l.colours[1];
  PutCell(l.x1, l.y1, fc[0], attr);
  PutCell(l.x2, l.y1, fc[2], attr);
  for (int x = l.x1 + 1; x < l.x2; ++x) PutCell(x, l.y1, fc[4], attr);
  for (int y = l.y1 + 1; y < l.y2; ++y) {
    PutCell(l.x1, y, fc[5], attr);
    PutCell(l.x2, y, fc[5], attr);
  }
  std::string_view h = l.header.substr(0, size_t(l.inner));
  // Centres the header over the full frame width, inner + 2: in a frame 40 wide, a header of 10
  // starts 15 cells right of the corner.
  PutText(l.x1 + (l.inner + 2 - int(h.size())) / 2, l.y1, h, l.colours[2]);
}

// The bottom line: the edge, the search text at its left and the scroll note at its right.
void DrawBottom(const PickList& l) {
  const uint8_t* fc = PickKit.frameChars;
  uint8_t attr = l.colours[1];
  PutCell(l.x1, l.y2, fc[1], attr);
  PutCell(l.x2, l.y2, fc[3], attr);
  for (int x = l.x1 + 1; x < l.x2; ++x) PutCell(x, l.y2, fc[4], attr);
  std::string note;
  if (l.rows > l.visible) {
    note = " || for more ";
    // Positions 1 and 2 of the note become the up and down arrows, each blank when there is
    // nothing further that way.
    note[1] = l.top > 0 ? '\x18' : ' ';
    note[2] = l.top + l.visible < l.rows ? '\x19' : ' ';
    // A narrow frame keeps only the first four characters, the arrows with a blank on each side.
    if (l.inner <= 14) note.resize(4);
    if (int(note.size()) > l.inner) note.resize(size_t(l.inner));
  }
  // The search text gets what the note leaves, less one cell between them: with 20 interior cells
  // and the 13-character note, 20 - 13 - 1 = 6.
  int room = l.inner - int(note.size()) - (note.empty() ? 0 : 1);
  if (room > 0) PutText(l.x1 + 1, l.y2, std::string_view(l.search).substr(0, size_t(room)), l.colours[2]);
  PutText(l.x2 - int(note.size()), l.y2, note, attr);
}

void DrawItems(const PickList& l) {
  for (int r = 0; r < l.visible; ++r) {
    int y = l.y1 + 1 + r;
    // Blanks the whole row first, which also clears places without an item and cells the columns
    // don't reach.
    for (int x = l.x1 + 1; x < l.x2; ++x) PutCell(x, y, ' ', l.colours[0]);
    for (int c = 0; c < l.columns; ++c) {
      // With 10 items in 3 columns there are 4 rows: the columns start at items 0, 4 and 8, and
      // the last one has no items 10 and 11.
      int item = c * l.rows + l.top + r;
      if (item >= l.count) continue;
      uint8_t attr = item == l.choice ? l.colours[3] : l.colours[0];
      int x = l.x1 + 1 + c * l.columnWidth;
      int width = x + l.columnWidth <= l.x2 ? l.columnWidth : l.x2 - x;  // the last one ends at the frame
      std::string text = l.itemText(uint16_t(item + 1));
      text.resize(size_t(width), ' ');
      PutText(x, y, text, attr);
    }
  }
}

// Scrolls just far enough to bring the chosen row into view before drawing. The moves rely on
// this, as most of them change only the choice.
void Draw(PickList& l) {
  int row = l.choice % l.rows;
  if (row < l.top) l.top = row;
  if (row >= l.top + l.visible) l.top = row - l.visible + 1;
  DrawFrame(l);
  DrawItems(l);
  DrawBottom(l);
}

void Apply(PickList& l, Move m) {
  int col = l.choice / l.rows, row = l.choice % l.rows;
  switch (m) {
    case Move::None: break;
    case Move::Prev:
      if (l.choice > 0) --l.choice;
      break;
    case Move::Next:
      if (l.choice < l.count - 1) ++l.choice;
      break;
    case Move::PageBack:
      l.top = l.top > l.visible ? l.top - l.visible : 0;
      l.choice = col * l.rows + (row > l.visible ? row - l.visible : 0);
      break;
    case Move::PageOn: {
      int lastTop = l.rows - l.visible;
      l.top = l.top + l.visible < lastTop ? l.top + l.visible : lastTop;
      // Stays in the column, stopping at its last row; a short last column can still overshoot, so
      // the choice is held to the last item. With 10 items in 4 rows and 2 visible, item 8 would
      // go to 10 and ends on 9.
      int item = col * l.rows + (row + l.visible < l.rows ? row + l.visible : l.rows - 1);
      l.choice = item < l.count ? item : l.count - 1;
      break;
    }
    case Move::PrevColumn:
      if (l.choice >= l.rows) l.choice -= l.rows;
      break;
    case Move::NextColumn:
      // Where the next column has no item in this row, the move goes to the last item: of 10 items
      // in 4 rows, item 6 would lead to 10 and goes to 9.
      if (l.choice + l.rows < l.count)
        l.choice += l.rows;
      else if ((l.count - 1) / l.rows > col)
        l.choice = l.count - 1;
      break;
    case Move::First: l.choice = 0; break;
    case Move::Last: l.choice = l.count - 1; break;
  }
}

// Leading blanks of the item are skipped. Only the item's text is upper-cased, since Search stores
// its characters that way already.
bool Matches(std::string_view text, std::string_view search) {
  size_t p = text.find_first_not_of(' ');
  if (p == std::string_view::npos) p = text.size();
  if (text.size() - p < search.size()) return false;
  for (size_t i = 0; i < search.size(); ++i)
    if (UpCase(uint8_t(text[p + i])) != uint8_t(search[i])) return false;
  return true;
}

// The first item from `from` on, going round past the last, that begins with the search text.
int Find(const PickList& l, int from) {
  for (int n = 0; n < l.count; ++n) {
    int item = (from + n) % l.count;
    if (Matches(l.itemText(uint16_t(item + 1)), l.search)) return item;
  }
  return -1;
}

void Search(PickList& l, uint8_t ch) {
  if (int(l.search.size()) < kPickSearchMax) l.search += char(UpCase(ch));
  // Starts at the current choice, so a longer search text stays on an item that still matches.
  int found = Find(l, l.choice);
  if (found < 0 && l.search.size() >= 2) {
    // Keeps the new character alone and looks from the next item on. With "Alpha" and "Apple",
    // typing A twice goes to "Alpha", then, as "AA" fails, to "Apple".
    l.search = l.search.substr(l.search.size() - 1);
    found = Find(l, (l.choice + 1) % l.count);
  }
  if (found < 0)
    l.search.clear();
  else
    l.choice = found;
}

Move KeyMove(uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  if (ch == 0 || ch == 0xE0) {
    switch (key >> 8) {
      case 0x48: return Move::Prev;
      case 0x50: return Move::Next;
      case 0x49: return Move::PageBack;
      case 0x51: return Move::PageOn;
      case 0x4B: return Move::PrevColumn;
      case 0x4D: return Move::NextColumn;
      case 0x47: return Move::First;
      case 0x4F: return Move::Last;
      default: return Move::None;
    }
  }
  // Control letters arrive as the letter's code less 64, so Ctrl-E is 5. E, X, S and D form the
  // WordStar cursor diamond.
  switch (ch) {
    case 'E' - 64:
    case 'W' - 64: return Move::Prev;
    case 'X' - 64:
    case 'Z' - 64: return Move::Next;
    case 'R' - 64: return Move::PageBack;
    case 'C' - 64: return Move::PageOn;
    case 'S' - 64: return Move::PrevColumn;
    case 'D' - 64: return Move::NextColumn;
    default: return Move::None;
  }
}

// The second key after Ctrl-Q, with or without Ctrl.
Move QuickMove(uint16_t key) {
  uint8_t ch = uint8_t(key & 0xFF);
  if (ch == 'R' - 64 || ch == 'R' || ch == 'r') return Move::First;
  if (ch == 'C' - 64 || ch == 'C' || ch == 'c') return Move::Last;
  return Move::None;
}

// Returns an int so that -1 can mean "not bound" while each command from 0 to 255 stays usable.
int ExtraCommand(uint16_t key) {
  for (int i = 0; i < PickKit.extraCount; ++i)
    if (PickKit.extra[i].key == key) return PickKit.extra[i].command;
  return -1;
}

// The item under a screen cell, or -1.
int ItemAt(const PickList& l, int col, int row) {
  if (col <= l.x1 || col >= l.x2 || row <= l.y1 || row >= l.y2) return -1;
  // The division can leave cells over at the right: a frame from 1 to 43 with 4 columns of 10 has
  // column 42 spare, which gives c = 4 and so no item.
  int c = (col - l.x1 - 1) / l.columnWidth;
  int r = row - l.y1 - 1 + l.top;
  if (c >= l.columns || r >= l.rows) return -1;
  int item = c * l.rows + r;
  return item < l.count ? item : -1;
}

void CallHelp(PickList& l) {
  if (PickKit.help) PickKit.help(uint16_t(l.choice + 1));
}

// Runs the list until a command ends it.
uint8_t Interact(PickList& l) {
  bool quick = false;  // Ctrl-Q seen
  for (;;) {
    Draw(l);
    InputEvent e = WaitEvent(-1);
    if (e.kind == InputEvent::Mouse) {
      quick = false;
      if (!PickKit.mouse) continue;
      l.search.clear();
      int lr = e.buttons & (MouseLeft | MouseRight);
      if (lr == (MouseLeft | MouseRight)) {
        CallHelp(l);
      } else if (lr == MouseRight) {
        return PickCmd::Leave;
      } else if (lr == MouseLeft) {
        int item = ItemAt(l, e.col, e.row);
        // The first click on an item highlights it; a click on the highlighted item chooses it.
        if (item >= 0 && item == l.choice) return PickCmd::Choose;
        if (item >= 0) l.choice = item;
      }
      continue;
    }
    if (e.kind != InputEvent::Key) continue;
    uint16_t key = e.key;
    uint8_t ch = uint8_t(key & 0xFF);
    // The key after Ctrl-Q is used up here whatever it is, so even Esc or a bound key does not end
    // the list at this point.
    if (quick) {
      quick = false;
      l.search.clear();
      Apply(l, QuickMove(key));
      continue;
    }
    // Bound keys come before the built-in ones, so binding Enter, Esc, F1 or a letter replaces its
    // usual effect.
    int extra = ExtraCommand(key);
    if (extra >= 0) return uint8_t(extra);
    // The search text lasts only while printable keys follow one another; any other key that gets
    // this far drops it.
    if (!l.search.empty() && !(ch >= 32 && ch <= 127 && PickKit.searchMode == kPickSearchRestart))
      l.search.clear();
    if (ch == 13) return PickCmd::Choose;
    if (ch == 27) return PickCmd::Leave;
    if (key == Key::F1) {
      CallHelp(l);
    } else if (ch == 'Q' - 64) {
      quick = true;
    } else if (ch >= 32 && ch <= 127) {
      if (PickKit.searchMode == kPickSearchRestart) Search(l, ch);
    } else {
      Apply(l, KeyMove(key));
    }
  }
}

}  // namespace

bool RunPickWindow(PickItemTextFn itemText, uint16_t count, int x1, int y1, int x2, int y2,
                   const uint8_t colours[6], std::string_view header, uint16_t initial,
                   PickOutcome& outcome) {
  if (!itemText || !colours || count == 0) return false;
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > kScreenRows || x2 - x1 < 2 || y2 - y1 < 2) return false;
  PickList l{};
  l.itemText = itemText;
  l.count = count;
  l.colours = colours;
  l.header = header;
  l.x1 = x1;
  l.y1 = y1;
  l.x2 = x2;
  l.inner = x2 - x1 - 1;
  // At least one column, and none narrower than a cell.
  l.columns = PickKit.columns < 1 ? 1 : PickKit.columns > l.inner ? l.inner : PickKit.columns;
  // Columns share the window's width, so the last one loses the frame's cells.
  l.columnWidth = (x2 - x1 + 1) / l.columns;
  l.rows = (l.count + l.columns - 1) / l.columns;
  // The frame shrinks to the rows in use: y1 = 5 and y2 = 20 leave 14 rows, but 4 item rows make
  // visible 4 and y2 10.
  l.visible = y2 - y1 - 1 < l.rows ? y2 - y1 - 1 : l.rows;
  l.y2 = y1 + l.visible + 1;
  l.choice = initial >= 1 && initial <= count ? initial - 1 : 0;

  // Saved after y2 is final, so exactly the cells Draw will cover are kept. CellAt counts from 0,
  // the frame from 1. A help callback that draws outside the frame must clean up there itself.
  std::vector<uint16_t> under;
  under.reserve(size_t((l.x2 - l.x1 + 1) * (l.y2 - l.y1 + 1)));
  for (int y = l.y1; y <= l.y2; ++y)
    for (int x = l.x1; x <= l.x2; ++x) under.push_back(CellAt(x - 1, y - 1));
  CursorShape shape = Video.shape;
  SetCursorShape(CursorShape::Hidden);

  outcome.command = Interact(l);
  // Filled in for each command, so after Leave it holds the item that was highlighted.
  outcome.item = uint16_t(l.choice + 1);

  size_t i = 0;
  for (int y = l.y1; y <= l.y2; ++y)
    for (int x = l.x1; x <= l.x2; ++x) CellAt(x - 1, y - 1) = under[i++];
  SetCursorShape(shape);
  return true;
}
