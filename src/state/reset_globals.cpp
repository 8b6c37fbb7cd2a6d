#include "platform/console/console.h"
#include "platform/dos/files.h"
#include "platform/dos/restricted_search.h"
#include "platform/dos/search.h"
#include "platform/exec/exec.h"
#include "platform/kits/entry_form.h"
#include "platform/kits/line_editor.h"
#include "platform/kits/pick_kit.h"
#include "platform/kits/pulldown.h"
#include "platform/video/video.h"
#include "state/globals.h"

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
  RestrictedMode = false;
  SystemMenuDir = "";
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
  for (PickEntry& e : PickEntries) e = PickEntry{};
  FollowHotKey = nullptr;
  LiveLayout = kDefaultLayout;
  FrameStack.reset();
  FrameDepth = 0;
  for (auto& d : MainMenuDef) d = "";
  MainMenuFault.clear();

  // The platform's settings and hooks: no help, no mouse, no added keys
  // until start-up installs them.
  Swap = SwapSettings{};
  PickKit = PickKitSettings{};
  FormKit = FormKitSettings{};
  LineEditor = LineEditorSettings{};
  PullDownHelp = nullptr;
  BeepHook = ConsoleBeep;
  FileFaults = FileFaultSeam{};
  UnsealDosFiles();
  LiftFileSearchRestriction();
  ForgetPassedOver();
}
