// The launcher's global state, all in one place: created at start-up and alive
// until the program ends. Plain data only; every layer above the platform reads it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/text/text.h"

// The window, cursor and attribute of the moment (seven bytes, in this order).
struct WindowState {
  uint16_t windMin;
  uint16_t windMax;
  uint8_t cursorCol;  // 1-based, window-relative
  uint8_t cursorRow;
  uint8_t attr;
};

// One open frame: what it covers and what was current before it opened.
struct FrameRec {
  FrameRec* next;  // the next older frame
  WindowState before;
  char* title;
  uint8_t titleLen;
  uint8_t titleAttr;
  uint8_t frameAttr;
  uint16_t bufferSize;
  uint16_t* saved;  // the cells of the outer rectangle before the frame was drawn
};

// The pick-list layout, as stored in KESTRAVO.CFG (six unsigned bytes).
struct LayoutConfig {
  uint8_t MenuLeftMargin;
  uint8_t MenuTopMargin;
  uint8_t MenuColumns;
  uint8_t LinkLeftMargin;
  uint8_t LinkTopMargin;
  uint8_t LinkColumns;
};
static_assert(sizeof(LayoutConfig) == 6);
constexpr LayoutConfig kDefaultLayout = {31, 3, 1, 5, 3, 4};

// One pick-list entry: the display text and the record it came from.
struct PickEntry {
  Text<24> text;
  uint8_t record;
};
static_assert(sizeof(PickEntry) == 26);
constexpr int kMaxPickEntries = 200;

// Start-up, switches and loop flags.
extern Text<79> MenuFileName;
extern Text<79> LinkFileName;
extern Text<80> HomeDir;
extern Text<80> SwapDir;
extern bool StartWithLinks;
extern bool EmsFirst;
extern bool NoSwap;
extern bool DiskSwapOnly;
extern uint16_t StartVideoMode;
extern Text<89> DateText;
extern Text<40> EnteredPassword;
extern bool ListDone;
extern bool DeleteDone;
extern bool QuitRequested;
extern int16_t LastRunResult;

// Colour scheme, chosen once from the display type.
extern uint8_t TitleAttr;
extern uint8_t PromptAttr;
extern uint8_t PickColors[6];

// Frame stack.
extern FrameRec* FrameStack;
extern uint16_t FrameDepth;

// Boxes: the left columns of the last message and question boxes.
extern uint8_t MessageBoxLeft;
extern uint8_t QuestionBoxLeft;

// Records and pick lists.
extern uint16_t ChosenRecord;
extern LayoutConfig LiveLayout;
extern PickEntry PickEntries[kMaxPickEntries + 1];  // slots 1-200; slot 0 unused
extern uint8_t PickCount;
extern bool NoItems;
extern Text<30> PickCommand;

// Main menu definition.
extern Text<30> MainMenuDef[60];
// The pull-down component's message when it refused the definition, empty
// otherwise. The menu loop then ends as on Quit, and the program shows this
// once the terminal is back to normal and ends non-zero.
extern std::string MainMenuFault;
