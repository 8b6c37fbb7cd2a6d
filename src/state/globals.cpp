#include "state/globals.h"

// Defined here, given their start values by ResetGlobals.
Text<79> MenuFileName;
Text<79> LinkFileName;
Text<80> HomeDir;
Text<80> SwapDir;
bool StartWithLinks;
bool EmsFirst;
bool NoSwap;
bool DiskSwapOnly;
uint16_t StartVideoMode;
Text<89> DateText;
Text<40> EnteredPassword;
bool ListDone;
bool DeleteDone;
bool QuitRequested;
int16_t LastRunResult;
bool RestrictedMode;

uint8_t TitleAttr;
uint8_t PromptAttr;
uint8_t PickColors[6];

uint8_t MessageBoxLeft;
uint8_t QuestionBoxLeft;

uint16_t ChosenRecord;
uint8_t PickCount;
bool NoItems;
Text<30> PickCommand;

Text<30> MainMenuDef[60];
std::string MainMenuFault;

PickEntry PickEntries[kMaxPickEntries + 1];
bool (*FollowHotKey)(PickList list, uint16_t record);
LayoutConfig LiveLayout = kDefaultLayout;

std::unique_ptr<FrameRec> FrameStack;
uint16_t FrameDepth = 0;
