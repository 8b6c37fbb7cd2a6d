#include "app/main_menu.h"

#include <iterator>
#include <string>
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
#include "screen/refused_box.h"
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

void RunMenuItems() { RepeatUntilDone(ListDone, RunMenuItem); }
void CreateMenuItems() {
  RepeatUntilDone(ListDone, [] { CreateMenuItem(MenuFileName.view(), false); });
}
void EditMenuItems() {
  RepeatUntilDone(ListDone, [] { EditMenuItem(MenuFileName.view(), 0); });
}
void DeleteMenuItems() {
  RepeatUntilDone(DeleteDone, [] { DeleteMenuItem(MenuFileName.view(), 0); });
}
void RunLinkedFiles() { RepeatUntilDone(ListDone, RunLinkedFile); }
void CreateLinkItems() {
  uint16_t frames = FrameDepth;
  OpenLinkUtilityWindow();
  RepeatUntilDone(ListDone, [] { CreateLinkItem(LinkFileName.view(), false); });
  if (FrameDepth > frames) CloseFrame();
}
void EditLinkItems() {
  RepeatUntilDone(ListDone, [] { EditLinkItem(LinkFileName.view(), 0); });
}
void DeleteLinkItems() {
  RepeatUntilDone(DeleteDone, [] { DeleteLinkItem(LinkFileName.view(), 0); });
}
void ChangeConfiguration() {
  ClearWindow();
  EditConfiguration();
  ReadConfiguration();  // a changed layout holds for the next list at once
}
void ManageFiles() {
  RunFiler();
  PickKit.mouse = false;
}
void Quit() { QuitRequested = true; }

constexpr std::string_view kHeadings[] = {" Kestravo Main Menu    ", "Special Functions "};

using enum PickKind;
constexpr MainMenuPick kPicks[] = {
    {1, 'R', " Run    [Menu Item]     ", 2, Use, RunMenuItems},
    {1, 'S', " Setup  [New Menu]      ", 3, Change, CreateMenuItems},
    {1, 'E', " Edit   [Menu Item]     ", 4, Change, EditMenuItems},
    {1, 'D', " Delete [Menu Item]     ", 5, Change, DeleteMenuItems},
    {1, 'B', " Blank  [The Screen]    ", 6, Use, BlankScreen},
    {1, 'O', " OS     [Shell to DOS]  ", 7, System, ShellToDos},
    {1, 'H', " Help   [Load MORVETH]  ", 8, Use, RunHelpViewer},
    {1, 'Q', " Quit   [Return to DOS] ", 9, Use, Quit},
    {2, 'R', " Run    [LINKED File]   ", 11, Use, RunLinkedFiles},
    {2, 'S', " Setup  [New LINK]      ", 12, Change, CreateLinkItems},
    {2, 'E', " Edit   [Linked Item]   ", 13, Change, EditLinkItems},
    {2, 'D', " Delete [Linked Item]   ", 14, Change, DeleteLinkItems},
    {2, 'W', " Window [DOS Command]   ", 15, System, DosCommandWindow},
    {2, 'C', " Change [Configuration] ", 16, Change, ChangeConfiguration},
    {2, 'F', " Filer  [File Manager]  ", 17, System, ManageFiles},
    {2, 'H', " Help   [Load MORVETH]  ", 18, Use, RunHelpViewer},
    {2, 'Q', " Quit   [Return to DOS] ", 19, Use, Quit},
};
constexpr int kDefEntries = int(std::size(MainMenuDef));
constexpr size_t kDefCapacity = sizeof MainMenuDef[0].ch;

// What the pull-down takes from the table, and what the dispatch needs of it,
// checked where the table is written.
constexpr bool TableIsSound() {
  for (std::string_view title : kHeadings)
    if (title.size() + 1 > kDefCapacity || PullDownHotIndex(title) < 0) return false;
  int perHeading[std::size(kHeadings) + 1] = {};
  for (size_t i = 0; i < std::size(kPicks); ++i) {
    const MainMenuPick& p = kPicks[i];
    if (p.heading < 1 || p.heading > std::size(kHeadings)) return false;
    // Rows of one heading together, the headings in order: the order they are drawn in.
    if (i > 0 && p.heading != kPicks[i - 1].heading && p.heading != kPicks[i - 1].heading + 1) return false;
    if (++perHeading[p.heading] > kPullDownMaxPicks || p.label.size() > kDefCapacity) return false;
    int hot = PullDownHotIndex(p.label);
    if (hot < 0 || p.label[size_t(hot)] != p.hot || p.action == 0) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kPicks[j].action == p.action) return false;
      // The pull-down takes the first pick of a letter: a second would never be chosen by it.
      if (kPicks[j].heading == p.heading && kPicks[j].hot == p.hot) return false;
    }
  }
  for (size_t h = 1; h <= std::size(kHeadings); ++h)
    if (perHeading[h] == 0) return false;
  return std::size(kHeadings) + std::size(kPicks) + 1 <= size_t(kDefEntries);
}
static_assert(TableIsSound());

// The label without its padding: " Setup  [New Menu]      " is "Setup [New Menu]".
std::string PickName(std::string_view label) {
  std::string name;
  for (char c : label)
    if (c != ' ' || (!name.empty() && name.back() != ' ')) name += c;
  if (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The row drawn as that pick of that heading (both 1-based).
const MainMenuPick* PickAt(int heading, int pick) {
  int n = 0;
  for (const MainMenuPick& p : kPicks)
    if (p.heading == heading && ++n == pick) return &p;
  return nullptr;
}

}  // namespace

std::span<const MainMenuPick> MainMenuPicks() { return kPicks; }

const MainMenuPick* MainMenuPickOf(uint16_t action) {
  for (const MainMenuPick& p : kPicks)
    if (p.action == action) return &p;  // none gives 0
  return nullptr;
}

void BuildMainMenu() {
  int n = 0, heading = 0;
  for (const MainMenuPick& p : kPicks) {
    if (p.heading != heading) {
      heading = p.heading;
      MainMenuDef[n++] = "\\" + std::string(kHeadings[heading - 1]);
    }
    MainMenuDef[n++] = p.label;
  }
  MainMenuDef[n++] = "\\\\";
  while (n < kDefEntries) MainMenuDef[n++] = "";
}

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
  int error = PullDown(MainMenuDef, kDefEntries, settings, heading, pick);
  uint16_t action = 0;
  if (error != PullDownOk) {
    MainMenuFault = PullDownErrorText(error);
  } else if (const MainMenuPick* chosen = PickAt(heading, pick)) {
    action = chosen->action;
  }
  SetCursorShape(CursorShape::Normal);
  return action;
}

void MainMenuScreen() {
  uint16_t depth = FrameDepth;
  SetWindow(1, 1, kScreenCols, kScreenRows);
  GotoXY(1, kStatusRow);
  ClearToEndOfLine();
  SetWindow(1, 1, kScreenCols, kScreenRows - 1);
  DrawFrame(kBanner, SingleFrame, TitleAttr, 0x0F);
  PaintBackdrop();
  EnteredPassword = "";
  PickKit.mouse = TheConsole().MousePresent();
  DateText = MakeDateText();
  WriteStatusLine();

  uint16_t action = PullMainMenu();
  FastWriteAbs(1, kStatusRow, std::string(kScreenCols, ' '), 0x00);

  if (action == 0)
    QuitRequested = true;  // Esc on the menu bar
  else if (const MainMenuPick* chosen = MainMenuPickOf(action)) {
    // A menu that is someone's whole login keeps them to its lists.
    if (RestrictedMode && chosen->kind != PickKind::Use)
      RefuseFunction(PickName(chosen->label));
    else
      chosen->start();
  }
  // A code no pick gives does nothing.
  // Frames a flow left open go with this pass; the next pass draws anew.
  DiscardFrames(depth);
}
