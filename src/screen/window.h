// Windows, frames and the colour scheme: the layer every screen draws through.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "state/globals.h"

using FrameChars = uint8_t[8];  // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right
extern const FrameChars SingleFrame;
extern const FrameChars DoubleFrame;
// The pick-list and form kit's own set: upper-left, lower-left, upper-right, lower-right, horizontal,
// vertical.
extern const uint8_t KitFrameChars[6];

void SaveWindowState(WindowState& state);
void RestoreWindowState(const WindowState& state);

// Frame on the current window's outer cells, title centred on the top edge;
// the window then shrinks by one cell on every side.
void DrawFrame(std::string_view title, const FrameChars& chars, uint8_t titleAttr, uint8_t frameAttr);
void GrowWindow();

// Window-relative, 1-based; clipped at the window's right edge, never wrapping.
void FastWriteAt(int col, int row, std::string_view s, uint8_t attr);
void FastFillAt(int col, int row, int count, uint8_t ch, uint8_t attr);

// The same at an absolute screen position, whatever the current window.
void FastWriteAbs(int col, int row, std::string_view s, uint8_t attr);

uint16_t WindowBufferSize();
void SaveWindowContents(uint16_t* buffer);
void RestoreWindowContents(const uint16_t* buffer);

// The frame styles of OpenFrame, and the frame colours the launcher's windows
// use: light grey on black, and white on black for the big banner frame.
constexpr int kSingleLine = 1;
constexpr int kDoubleLine = 2;
constexpr uint8_t kFrameAttr = 0x07;
constexpr uint8_t kBannerFrameAttr = 0x0F;

// Frame stack. Corners absolute, 1-based; style 2 double line, others single.
void OpenFrame(int x1, int y1, int x2, int y2, std::string_view title, uint8_t titleAttr, uint8_t frameAttr,
               int style);
void CloseFrame();
// Drops the frames opened above depth without restoring the screen under
// them: a pass ends so, and the next screen draws anew. The stack itself
// (FrameStack, FrameDepth) is global state (state/globals.h).
void DiscardFrames(uint16_t depth);

// Light grey, then one clear of the current window with the light shade.
void PaintBackdrop();

// Name of the detected adapter, empty when unknown.
std::string DisplayTypeName();
// The name of a graphics driver number; empty for any other number.
std::string DriverName(int driver);
bool IsMonoDisplay();
// TitleAttr, PromptAttr and PickColors from the display type.
void ChooseColourScheme();

// Box colours of the moment (monochrome or colour), evaluated when a box opens.
struct BoxColours {
  uint8_t titleAttr, frameAttr, background, textColor;
};
BoxColours CurrentBoxColours();

// The banner in the title of the big frames.
constexpr std::string_view kBanner = " KESTRAVO Program Launcher ";
