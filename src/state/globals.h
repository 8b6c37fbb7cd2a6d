// The launcher's global state, all in one place: alive until the program ends
// and put to its start values by ResetGlobals.
//
// This header is a leaf: it needs nothing but the platform's strings, so every
// layer may read the state without reaching upwards. The platform's own
// settings (the kits, the hooks, the swap settings) live with the platform;
// ResetGlobals puts them back too.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/text.h"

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
// The launcher serves as an account's whole login: a system menu, nothing
// that leaves it, every run logged (app/restricted_mode.*).
extern bool RestrictedMode;

// Colour scheme, chosen once from the display type.
extern uint8_t TitleAttr;
extern uint8_t PromptAttr;
extern uint8_t PickColors[6];

// Boxes: the left columns of the last message and question boxes.
extern uint8_t MessageBoxLeft;
extern uint8_t QuestionBoxLeft;

// Records and pick lists.
extern uint16_t ChosenRecord;
extern uint8_t PickCount;
extern bool NoItems;
extern Text<30> PickCommand;

// The pick-list table every list shares: slots 1-200, slot 0 unused. Each
// entry is the display text and the record it came from.
struct PickEntry {
  Text<24> text;
  uint8_t record;
};
static_assert(sizeof(PickEntry) == 26);
constexpr int kMaxPickEntries = 200;
extern PickEntry PickEntries[kMaxPickEntries + 1];

// The lists whose hot keys (Alt-S, Alt-E, Alt-D) lead to other flows.
enum class PickList : uint8_t { RunMenu, RunLink, EditMenu, EditLink, DeleteMenu, DeleteLink };
// Where a list's hot key leads, decided in one table (app/hot_keys.cpp) that
// start-up installs. A list ended with PickCommand set calls it with the
// record chosen: true when the key started another flow, and the list's pass
// ends; false when the list's own flow goes on with the record (Alt-E in an
// edit list, Alt-D in a delete list). None installed: every list goes on.
extern bool (*FollowHotKey)(PickList list, uint16_t record);

// The pick-list layout, as stored in KESTRAVO.CFG (six unsigned bytes), and
// the copy the lists use: the defaults until a read of the file succeeds.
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
extern LayoutConfig LiveLayout;

// The window, cursor and attribute of the moment (seven bytes, in this order).
struct WindowState {
  uint16_t windMin;
  uint16_t windMax;
  uint8_t cursorCol;  // 1-based, window-relative
  uint8_t cursorRow;
  uint8_t attr;
};

// One open frame (screen/window.h opens, closes and discards them): what it
// covers and what was current before it opened. Each frame owns the frames
// older than it, its title and its saved cells, so the stack frees itself.
struct FrameRec {
  std::unique_ptr<FrameRec> next;  // the next older frame
  WindowState before;
  std::string title;
  uint8_t titleAttr;
  uint8_t frameAttr;
  uint16_t bufferSize;
  std::unique_ptr<uint16_t[]> saved;  // the cells of the outer rectangle before the frame was drawn
};

// The frame stack: the newest open frame and the number open.
extern std::unique_ptr<FrameRec> FrameStack;
extern uint16_t FrameDepth;

// Main menu definition.
extern Text<30> MainMenuDef[60];
// The pull-down component's message when it refused the definition, empty
// otherwise. The menu loop then ends as on Quit, and the program shows this
// once the terminal is back to normal and ends non-zero.
extern std::string MainMenuFault;

// Every global above, and the platform's kits, hooks and settings, back to
// its start value (state/reset_globals.cpp, the one place they are set).
// Start-up and the tests' fixture call it.
void ResetGlobals();
