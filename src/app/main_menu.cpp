/*
 * Draws the main screen, runs the pull-down menu and carries out the choice, one pass per call of
 * MainMenuScreen. The position picked in the menu becomes an action code, which the switch turns
 * into a flow. Flows that work on lists are repeated until they set ListDone or DeleteDone, and
 * Quit sets QuitRequested for the caller's loop. Order matters in the entry table, because the
 * codes are computed from it.
 */
#include "app/main_menu.h"

#include <string_view>

#include "data/config.h"
#include "editors/config_editor.h"
#include "editors/delete_link_item.h"
#include "editors/delete_menu_item.h"
#include "editors/link_editor.h"
#include "editors/menu_item_editor.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/console/console.h"
#include "platform/kits/pick_kit.h"
#include "platform/kits/pulldown.h"
#include "platform/video/video.h"
#include "screen/status.h"
#include "screen/window.h"
#include "services/blanker.h"
#include "services/command_window.h"
#include "services/dos_shell.h"
#include "services/filer.h"
#include "services/help_viewer.h"
#include "state/globals.h"

namespace {

// The last screen row stays outside the main window, which ends one row higher.
constexpr int kStatusRow = kScreenRows;

void WriteStatusLine() {
  FastWriteAbs(1, kStatusRow, CurrentDirText(), TitleAttr);
  FastWriteAbs(61, kStatusRow, DateText, TitleAttr);
  // The key help goes last: it cuts off a long current directory at column 30.
  FastWriteAbs(30, kStatusRow,
               " \x18\x19\xC4\x10\x11\xC4"
               " = Move; "
               "\x11\xC4\xD9"
               " = Select ",
               0x70);
}

// A flow's passes, until one sets the loop flag it leaves its list by.
template <class Pass>
void RepeatUntilDone(bool& done, Pass pass) {
  // The flag may still be set from an earlier flow, so it is cleared before the first pass. The
  // pass runs at least once.
  done = false;
  do pass();
  while (!done);
}

}  // namespace

// A leading backslash marks a heading and the double backslash closes the definition; the slots
// after it are emptied. Adding, removing or moving a pick shifts the codes that PullMainMenu
// computes, so the switch in MainMenuScreen must follow.
void BuildMainMenu() {
  static const char* const kEntries[] = {
      "\\ Kestravo Main Menu    ", " Run    [Menu Item]     ",
      " Setup  [New Menu]      ",  " Edit   [Menu Item]     ",
      " Delete [Menu Item]     ",  " Blank  [The Screen]    ",
      " OS     [Shell to DOS]  ",  " Help   [Load MORVETH]  ",
      " Quit   [Return to DOS] ",  "\\Special Functions ",
      " Run    [LINKED File]   ",  " Setup  [New LINK]      ",
      " Edit   [Linked Item]   ",  " Delete [Linked Item]   ",
      " Window [DOS Command]   ",  " Change [Configuration] ",
      " Filer  [File Manager]  ",  " Help   [Load MORVETH]  ",
      " Quit   [Return to DOS] ",  "\\\\",
  };
  constexpr int kCount = int(sizeof kEntries / sizeof kEntries[0]);
  for (int i = 0; i < 60; ++i) MainMenuDef[i] = i < kCount ? kEntries[i] : "";
}

// Picks under the first heading give 2 to 9 and those under the second 11 to 19: heading 1 with
// pick 8 is 9, heading 2 with pick 1 is 11. An error also gives 0, which ends the menu loop as Esc
// does, but leaves its text in MainMenuFault.
uint16_t PullMainMenu() {
  SetCursorShape(CursorShape::Hidden);
  BuildMainMenu();
  int heading = 1, pick = 1;
  PullDownSettings settings;
  settings.left = 21;
  settings.top = 7;
  settings.gap = 3;
  settings.colours = IsMonoDisplay() ? PullDownColours{0x07, 0x0F, 0x70, 0x70, 0x07}
                                     : PullDownColours{0x07, 0x4F, 0x4F, 0x4F, 0x0F};
  int error = PullDown(MainMenuDef, 60, settings, heading, pick);
  uint16_t action = 0;
  if (error != PullDownOk)
    MainMenuFault = PullDownErrorText(error);
  else if (heading == 1)
    action = uint16_t(pick + 1);
  else if (heading == 2)
    action = uint16_t(pick + 10);
  SetCursorShape(CursorShape::Normal);
  return action;
}

void MainMenuScreen() {
  // Remembered so that the end of the pass can drop just the frames opened since.
  uint16_t depth = FrameDepth;
  // The window must cover the full screen while the status row is cleared; the next SetWindow
  // shuts that row out.
  SetWindow(1, 1, kScreenCols, kScreenRows);
  GotoXY(1, kStatusRow);
  ClearToEndOfLine();
  SetWindow(1, 1, kScreenCols, kScreenRows - 1);
  DrawFrame(kBanner, SingleFrame, TitleAttr, 0x0F);
  PaintBackdrop();
  // A password entered during one pass does not carry over to the next.
  EnteredPassword = "";
  // Asked anew in each pass, because the file manager's case below switches the mouse off.
  PickKit.mouse = TheConsole().MousePresent();
  DateText = MakeDateText();
  WriteStatusLine();

  uint16_t action = PullMainMenu();
  // Blanks the status row before the flow starts, as the key help on it is for the menu.
  FastWriteAbs(1, kStatusRow, std::string(kScreenCols, ' '), 0x00);

  switch (action) {
    case 2: RepeatUntilDone(ListDone, RunMenuItem); break;
    case 3: RepeatUntilDone(ListDone, [] { CreateMenuItem(MenuFileName.view(), false); }); break;
    case 4: RepeatUntilDone(ListDone, [] { EditMenuItem(MenuFileName.view(), 0); }); break;
    case 5: RepeatUntilDone(DeleteDone, [] { DeleteMenuItem(MenuFileName.view(), 0); }); break;
    case 6: BlankScreen(); break;
    case 7: ShellToDos(); break;
    case 8:
    case 18: RunHelpViewer(); break;
    case 11: RepeatUntilDone(ListDone, RunLinkedFile); break;
    case 12: {
      // The flow may have closed the utility window itself, so a frame is closed only if the depth
      // is still above this mark.
      uint16_t frames = FrameDepth;
      OpenLinkUtilityWindow();
      RepeatUntilDone(ListDone, [] { CreateLinkItem(LinkFileName.view(), false); });
      if (FrameDepth > frames) CloseFrame();
      break;
    }
    case 13: RepeatUntilDone(ListDone, [] { EditLinkItem(LinkFileName.view(), 0); }); break;
    case 14: RepeatUntilDone(DeleteDone, [] { DeleteLinkItem(LinkFileName.view(), 0); }); break;
    case 15: DosCommandWindow(); break;
    case 16:
      ClearWindow();
      EditConfiguration();
      ReadConfiguration();  // a changed layout holds for the next list at once
      break;
    case 17:
      RunFiler();
      PickKit.mouse = false;
      break;
    case 0:
    case 9:
    case 19: QuitRequested = true; break;
    default: break;  // a code outside the table does nothing
  }
  // Frames a flow left open go with this pass; the next pass draws anew.
  DiscardFrames(depth);
}
