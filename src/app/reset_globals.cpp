/*
 * Puts the whole shared state back to its start values, whatever ran before. StartUp calls it
 * first and then overwrites parts of it. A new global needs a line here, or its old value survives
 * the reset.
 */
#include "app/globals.h"
#include "data/config.h"
#include "platform/exec/exec.h"
#include "screen/picklist.h"
#include "screen/window.h"

void ResetGlobals() {
  MenuFileName = "KESTRAVO.DBF";
  LinkFileName = "PALUDINE.DBF";
  HomeDir = "";
  SwapDir = "";
  StartWithLinks = EmsFirst = NoSwap = DiskSwapOnly = false;
  StartVideoMode = 3;
  DateText = "";
  EnteredPassword = "";
  ListDone = DeleteDone = QuitRequested = false;
  LastRunResult = 0;
  // The colour column until start-up has asked the display.
  TitleAttr = 0x4F;
  PromptAttr = 0x1B;
  const uint8_t picks[6] = {0x07, 0x0F, 0x4F, 0x4F, 0x07, 0x70};
  for (int i = 0; i < 6; ++i) PickColors[i] = picks[i];
  MessageBoxLeft = QuestionBoxLeft = 20;
  ChosenRecord = 0;
  PickCount = 0;
  NoItems = false;
  PickCommand = "";
  for (auto& d : MainMenuDef) d = "";
  MainMenuFault.clear();

  Swap = SwapSettings{};
  // Depth 0 drops all open frames.
  DiscardFrames(0);
  LiveLayout = kDefaultLayout;
  for (PickEntry& e : PickEntries) e = PickEntry{};
}
