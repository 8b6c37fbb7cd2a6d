/*
 * Keeps the text screen as an array of character and attribute words and applies writes, scrolls
 * and clears to it. Everything works on the one global Video, so window, cursor and colours set by
 * one call carry over to the next. WriteText moves the cursor through the window and scrolls it,
 * while PutCell and PutText ignore both window and cursor.
 */
#include "platform/video/video.h"

VideoState Video;
void (*BeepHook)() = nullptr;

namespace {

uint16_t Blank() { return uint16_t(Video.textAttr << 8 | ' '); }

void ScrollUp() {
  int l = WindowLeft(), r = WindowRight(), t = WindowTop(), b = WindowBottom();
  // Rows are copied from the top down, so each is read before it is overwritten.
  for (int y = t; y < b; ++y)
    for (int x = l; x <= r; ++x) CellAt(x, y) = CellAt(x, y + 1);
  for (int x = l; x <= r; ++x) CellAt(x, b) = Blank();
}

// Only the row changes; the column is kept, which is why WriteLine sends a CR first.
void NewLine() {
  if (Video.curY < WindowBottom())
    ++Video.curY;
  else
    ScrollUp();
}

}  // namespace

void ResetVideo() {
  Video = VideoState();
  for (uint16_t& c : Video.cells) c = 0x0720;
}

void SetWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kScreenCols || y2 > kScreenRows || x2 < x1 || y2 < y1) return;
  // Corners are packed 0-based, row in the high byte: the full screen 1,1,80,25 becomes 0x0000 and
  // 0x184F.
  SetWindowCorners(uint16_t((y1 - 1) << 8 | (x1 - 1)), uint16_t((y2 - 1) << 8 | (x2 - 1)));
}

void SetWindowCorners(uint16_t min, uint16_t max) {
  Video.windMin = min;
  Video.windMax = max;
  Video.curX = uint8_t(WindowLeft());
  Video.curY = uint8_t(WindowTop());
}

void GotoXY(int col, int row) {
  int x = WindowLeft() + col - 1, y = WindowTop() + row - 1;
  if (col < 1 || row < 1 || x > WindowRight() || y > WindowBottom()) return;
  Video.curX = uint8_t(x);
  Video.curY = uint8_t(y);
}

int WhereX() { return Video.curX - WindowLeft() + 1; }
int WhereY() { return Video.curY - WindowTop() + 1; }

void SetTextColor(int color) {
  // 20 gives blink plus colour 4; a colour up to 15 drops an earlier blink, and the background
  // stays either way.
  if (color > 15)
    Video.textAttr = uint8_t((Video.textAttr & 0x70) | 0x80 | (color & 0x0F));
  else
    Video.textAttr = uint8_t((Video.textAttr & 0x70) | (color & 0x0F));
}

void SetTextBackground(int color) {
  Video.textAttr = uint8_t((Video.textAttr & 0x8F) | ((color & 0x07) << 4));
}

void SetCursorShape(CursorShape shape) { Video.shape = shape; }

void ClearWindow() {
  uint16_t cell = uint16_t(Video.textAttr << 8 | Video.fillChar);
  for (int y = WindowTop(); y <= WindowBottom(); ++y)
    for (int x = WindowLeft(); x <= WindowRight(); ++x) CellAt(x, y) = cell;
  Video.fillChar = ' ';
  Video.curX = uint8_t(WindowLeft());
  Video.curY = uint8_t(WindowTop());
}

void ClearToEndOfLine() {
  for (int x = Video.curX; x <= WindowRight(); ++x) CellAt(x, Video.curY) = Blank();
}

void WriteText(std::string_view s) {
  for (char ch : s) {
    uint8_t c = uint8_t(ch);
    switch (c) {
      case '\r': Video.curX = uint8_t(WindowLeft()); break;
      case '\n': NewLine(); break;
      case 8:
        if (Video.curX > WindowLeft()) --Video.curX;
        break;
      case 7:
        if (BeepHook) BeepHook();
        break;
      default:
        CellAt(Video.curX, Video.curY) = uint16_t(Video.textAttr << 8 | c);
        // The wrap comes right after the last column is written, so filling the window's
        // bottom-right cell scrolls it at once.
        if (Video.curX < WindowRight()) {
          ++Video.curX;
        } else {
          Video.curX = uint8_t(WindowLeft());
          NewLine();
        }
    }
  }
}

void WriteLine(std::string_view s) {
  WriteText(s);
  WriteText("\r\n");
}

// Unlike ResetVideo, leaves textAttr and fillChar as they were.
void SetVideoMode(uint16_t mode) {
  Video.mode = mode;
  Video.windMin = 0;
  Video.windMax = uint16_t((kScreenRows - 1) << 8 | (kScreenCols - 1));
  for (uint16_t& c : Video.cells) c = 0x0720;
  Video.curX = Video.curY = 0;
  Video.shape = CursorShape::Normal;
}

void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
  if (col < 1 || col > kScreenCols || row < 1 || row > kScreenRows) return;
  CellAt(col - 1, row - 1) = uint16_t(attr << 8 | ch);
}

void PutText(int col, int row, std::string_view s, uint8_t attr) {
  // Each cell is checked on its own, so text running past column 80 is cut, not carried to the
  // next row.
  for (size_t i = 0; i < s.size(); ++i) PutCell(col + int(i), row, uint8_t(s[i]), attr);
}
