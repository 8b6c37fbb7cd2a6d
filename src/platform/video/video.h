// The 80x25 text screen in memory, with the current window, cursor and text
// attribute. Nothing here talks to a terminal: the console presents it.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;
constexpr uint16_t kModeColour = 3;
constexpr uint16_t kModeMono = 7;
// The text colours the screens write in (SetTextColor), as the BIOS numbers them.
constexpr int kLightGrey = 7;
constexpr int kYellow = 14;

enum class CursorShape : uint8_t { Normal, Block, Hidden };

struct VideoState {
  uint16_t cells[kScreenRows * kScreenCols];  // char in the low byte, attribute in the high
  uint16_t windMin = 0;                       // top-left: column low byte, row high byte, 0-based
  uint16_t windMax = uint16_t((kScreenRows - 1) << 8 | (kScreenCols - 1));
  uint8_t curX = 0, curY = 0;  // absolute, 0-based
  uint8_t textAttr = 0x07;
  CursorShape shape = CursorShape::Normal;
  uint16_t mode = kModeColour;
  uint8_t fillChar = ' ';  // what the next clear fills with, then blank again
};

extern VideoState Video;

inline int WindowLeft() { return Video.windMin & 0xFF; }
inline int WindowTop() { return Video.windMin >> 8; }
inline int WindowRight() { return Video.windMax & 0xFF; }
inline int WindowBottom() { return Video.windMax >> 8; }

// Resets video memory, window, cursor and attribute as at power-on.
void ResetVideo();

// Absolute, 1-based corners; an invalid rectangle is ignored. Homes the cursor.
void SetWindow(int x1, int y1, int x2, int y2);
// The two corner words as they are stored (0x0101 encoding); homes the cursor.
void SetWindowCorners(uint16_t min, uint16_t max);

// Window-relative, 1-based; a position outside the window is ignored.
void GotoXY(int col, int row);
int WhereX();
int WhereY();

void SetTextColor(int color);       // above 15: blink plus the low four bits
void SetTextBackground(int color);  // low three bits
void SetCursorShape(CursorShape shape);

// Clears the window in the text attribute, with Video.fillChar (then blank again).
void ClearWindow();
// Clears from the cursor to the window's right edge.
void ClearToEndOfLine();

// Writes at the cursor with wrap and scroll inside the window. CR, LF, BS and BEL act.
void WriteText(std::string_view s);
void WriteLine(std::string_view s);

// Sets the video mode: whole screen as window, cleared, cursor home.
void SetVideoMode(uint16_t mode);

inline uint16_t& CellAt(int col, int row) {
  return Video.cells[row * kScreenCols + col];
}  // absolute, 0-based
inline uint8_t CharAt(int col, int row) { return uint8_t(CellAt(col, row) & 0xFF); }
inline uint8_t AttrAt(int col, int row) { return uint8_t(CellAt(col, row) >> 8); }

// Straight into video memory at an absolute, 1-based cell, whatever the
// window; cells off the screen are dropped. The kits draw with these.
void PutCell(int col, int row, uint8_t ch, uint8_t attr);
void PutText(int col, int row, std::string_view s, uint8_t attr);

// Called for BEL; the console installs it.
extern void (*BeepHook)();
