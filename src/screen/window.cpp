#include "screen/window.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/console/display.h"
#include "platform/video/video.h"
#include "state/globals.h"

const FrameChars SingleFrame = {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
const FrameChars DoubleFrame = {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
const uint8_t KitFrameChars[6] = {0xDA, 0xC0, 0xBF, 0xD9, 0xC4, 0xB3};

void SaveWindowState(WindowState& state) {
  state.windMin = Video.windMin;
  state.windMax = Video.windMax;
  state.cursorCol = uint8_t(WhereX());
  state.cursorRow = uint8_t(WhereY());
  state.attr = Video.textAttr;
}

void RestoreWindowState(const WindowState& state) {
  // The corners come first because the saved cursor position is relative to them.
  SetWindowCorners(state.windMin, state.windMax);
  GotoXY(state.cursorCol, state.cursorRow);
  Video.textAttr = state.attr;
}

void FastFillAt(int col, int row, int count, uint8_t ch, uint8_t attr) {
  if (col < 1 || row < 1 || count <= 0) return;
  int x = WindowLeft() + col - 1, y = WindowTop() + row - 1;
  if (x > 255 || y > 255 || x > WindowRight() || y > WindowBottom()) return;
  // With the window's right edge at column 20 and x at 18, a count of 9 is cut to 3, the cells 18
  // to 20.
  int n = count < WindowRight() - x + 1 ? count : WindowRight() - x + 1;
  // A cell holds the attribute in the high byte and the character in the low one: 0x07 and 0xDA
  // give 0x07DA.
  for (int i = 0; i < n; ++i) CellAt(x + i, y) = uint16_t(attr << 8 | ch);
}

void FastWriteAt(int col, int row, std::string_view s, uint8_t attr) {
  if (col < 1 || row < 1 || s.empty()) return;
  int x = WindowLeft() + col - 1, y = WindowTop() + row - 1;
  if (x > 255 || y > 255 || x > WindowRight() || y > WindowBottom()) return;
  int n = int(s.size()) < WindowRight() - x + 1 ? int(s.size()) : WindowRight() - x + 1;
  for (int i = 0; i < n; ++i) CellAt(x + i, y) = uint16_t(attr << 8 | uint8_t(s[size_t(i)]));
}

void FastWriteAbs(int col, int row, std::string_view s, uint8_t attr) {
  uint16_t min = Video.windMin, max = Video.windMax;
  uint8_t x = Video.curX, y = Video.curY;
  Video.windMin = 0;
  // Corners pack the zero-based row in the high byte and the column in the low; with the window on
  // the full screen, relative positions are absolute ones.
  Video.windMax = uint16_t((kScreenRows - 1) << 8 | (kScreenCols - 1));
  FastWriteAt(col, row, s, attr);
  Video.windMin = min;
  Video.windMax = max;
  Video.curX = x;
  Video.curY = y;
}

void DrawFrame(std::string_view title, const FrameChars& chars, uint8_t titleAttr, uint8_t frameAttr) {
  std::string_view t = title.substr(0, 63);
  int w = WindowRight() - WindowLeft() + 1;
  int h = WindowBottom() - WindowTop() + 1;
  FastFillAt(1, 1, 1, chars[0], frameAttr);
  FastFillAt(2, 1, w - 2, chars[1], frameAttr);
  FastFillAt(w, 1, 1, chars[2], frameAttr);
  if (int(t.size()) > w - 2) t = t.substr(0, size_t(w > 2 ? w - 2 : 0));
  // A 36-character title in a window 70 wide starts at column 18, with 17 cells free on either
  // side.
  FastWriteAt((w - int(t.size())) / 2 + 1, 1, t, titleAttr);
  for (int row = 2; row <= h - 1; ++row) {
    FastFillAt(1, row, 1, chars[3], frameAttr);
    FastFillAt(w, row, 1, chars[4], frameAttr);
  }
  FastFillAt(1, h, 1, chars[5], frameAttr);
  FastFillAt(2, h, w - 2, chars[6], frameAttr);
  FastFillAt(w, h, 1, chars[7], frameAttr);
  // Adding or subtracting 0x0101 moves row and column together; it comes last since the edges are
  // drawn relative to the outer window.
  SetWindowCorners(uint16_t(Video.windMin + 0x0101), uint16_t(Video.windMax - 0x0101));
}

void GrowWindow() { SetWindowCorners(uint16_t(Video.windMin - 0x0101), uint16_t(Video.windMax + 0x0101)); }

uint16_t WindowBufferSize() {
  int w = WindowRight() - WindowLeft() + 1;
  int h = WindowBottom() - WindowTop() + 1;
  int size = w * h * 2;
  return uint16_t(size > 4000 ? 4000 : size);
}

void SaveWindowContents(uint16_t* buffer) {
  for (int y = WindowTop(); y <= WindowBottom(); ++y)
    for (int x = WindowLeft(); x <= WindowRight(); ++x) *buffer++ = CellAt(x, y);
}

void RestoreWindowContents(const uint16_t* buffer) {
  for (int y = WindowTop(); y <= WindowBottom(); ++y)
    for (int x = WindowLeft(); x <= WindowRight(); ++x) CellAt(x, y) = *buffer++;
}

void OpenFrame(int x1, int y1, int x2, int y2, std::string_view title, uint8_t titleAttr, uint8_t frameAttr,
               int style) {
  std::string_view t = title.substr(0, 63);
  auto f = std::make_unique<FrameRec>();
  SaveWindowState(f->before);
  f->title = t;
  f->titleAttr = titleAttr;
  f->frameAttr = frameAttr;
  SetWindow(x1, y1, x2, y2);
  f->bufferSize = WindowBufferSize();
  f->saved = std::make_unique<uint16_t[]>(f->bufferSize / 2);
  SaveWindowContents(f->saved.get());
  DrawFrame(t, style == kDoubleLine ? DoubleFrame : SingleFrame, titleAttr, frameAttr);
  f->next = std::move(FrameStack);
  FrameStack = std::move(f);
  ++FrameDepth;
}

void CloseFrame() {
  if (!FrameStack) return;
  GrowWindow();
  RestoreWindowContents(FrameStack->saved.get());
  RestoreWindowState(FrameStack->before);
  DiscardFrames(uint16_t(FrameDepth - 1));
}

void DiscardFrames(uint16_t depth) {
  while (FrameStack && FrameDepth > depth) {
    FrameStack = std::move(FrameStack->next);
    --FrameDepth;
  }
}

void PaintBackdrop() {
  SetTextColor(kLightGrey);
  Video.fillChar = 0xB0;
  ClearWindow();
}

std::string DriverName(int driver) {
  static const char* const names[] = {"",         "CGA",           "MCGA",    "EGA", "EGA 64", "EGA/VGA MONO",
                                      "IBM 8514", "MONO HERCULES", "ATT 400", "VGA", "PC 3270"};
  return driver >= 1 && driver <= 10 ? names[driver] : "";
}

std::string DisplayTypeName() { return DriverName(DetectGraphDriver()); }

bool IsMonoDisplay() {
  std::string name = DisplayTypeName();
  // These must match the DriverName table letter for letter.
  return name == "MONO HERCULES" || name == "EGA/VGA MONO";
}

void ChooseColourScheme() {
  static const uint8_t colourPicks[6] = {0x07, 0x0F, 0x4F, 0x4F, 0x07, 0x70};
  static const uint8_t monoPicks[6] = {0x07, 0x0F, 0x70, 0x70, 0x07, 0x70};
  bool mono = IsMonoDisplay();
  TitleAttr = mono ? 0x70 : 0x4F;
  PromptAttr = mono ? 0x70 : 0x1B;
  std::memcpy(PickColors, mono ? monoPicks : colourPicks, 6);
}

BoxColours CurrentBoxColours() {
  if (IsMonoDisplay()) return BoxColours{0x70, 0x70, 7, 0};
  return BoxColours{0x4E, 0x4C, 4, 15};
}
