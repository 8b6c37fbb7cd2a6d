// The launcher's global state, all in one place: alive until the program ends
// and put to its start values by ResetGlobals.
//
// This header is a leaf: it needs nothing but the platform's strings, so every
// layer may read the state without reaching upwards. State whose type belongs
// to a lower layer lives with that type:
//   - the frame stack (FrameStack, FrameDepth) in screen/window.h;
//   - LiveLayout in data/config.h;
//   - the pick-list table (PickEntries) in screen/picklist.h.
#pragma once
#include <cstdint>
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

// Main menu definition.
extern Text<30> MainMenuDef[60];
// The pull-down component's message when it refused the definition, empty
// otherwise. The menu loop then ends as on Quit, and the program shows this
// once the terminal is back to normal and ends non-zero.
extern std::string MainMenuFault;

// Every global above, and the state the lower layers own, back to its start
// value. Start-up and the tests' fixture call it. It lives with the app
// layer (app/reset_globals.cpp), the one place that sees every owner.
void ResetGlobals();
