/*
 * Defines the launcher's shared state with its start values. ResetGlobals assigns the same values
 * again at run time, so a start value changed here must change there too.
 */
#include "app/globals.h"

Text<79> MenuFileName = "KESTRAVO.DBF";
Text<79> LinkFileName = "PALUDINE.DBF";
Text<80> HomeDir;
Text<80> SwapDir;
bool StartWithLinks = false;
bool EmsFirst = false;
bool NoSwap = false;
bool DiskSwapOnly = false;
uint16_t StartVideoMode = 3;
Text<89> DateText;
Text<40> EnteredPassword;
bool ListDone = false;
bool DeleteDone = false;
bool QuitRequested = false;
int16_t LastRunResult = 0;

uint8_t TitleAttr = 0x4F;
uint8_t PromptAttr = 0x1B;
uint8_t PickColors[6] = {0x07, 0x0F, 0x4F, 0x4F, 0x07, 0x70};

FrameRec* FrameStack = nullptr;
uint16_t FrameDepth = 0;

uint8_t MessageBoxLeft = 20;
uint8_t QuestionBoxLeft = 20;

uint16_t ChosenRecord = 0;
LayoutConfig LiveLayout = kDefaultLayout;
// Entries count from 1 to PickCount, hence the one extra slot.
PickEntry PickEntries[kMaxPickEntries + 1];
uint8_t PickCount = 0;
bool NoItems = false;
Text<30> PickCommand;

Text<30> MainMenuDef[60];
std::string MainMenuFault;
