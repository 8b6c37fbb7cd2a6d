/*
 * Brings the globals to their starting state, lays the command line over them and runs the program
 * until the user quits. DosArguments produces the words, StartUp splits each with SplitSwitch and
 * stores the outcome in globals, and MainLoop reads those globals, first through ConfigureSwapping
 * and then to choose its list loop. StartUp therefore has to run before MainLoop.
 */
#include "app/startup.h"

#include "app/hot_keys.h"
#include "app/main_menu.h"
#include "app/restricted_mode.h"
#include "data/config.h"
#include "launch/run_linked_file.h"
#include "launch/run_menu_item.h"
#include "platform/console/console.h"
#include "platform/dos/dos.h"
#include "platform/exec/exec.h"
#include "platform/keys/keys.h"
#include "platform/kits/entry_form.h"
#include "platform/kits/pick_kit.h"
#include "platform/kits/pulldown.h"
#include "platform/video/video.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"
#include "services/help_viewer.h"
#include "state/globals.h"

// "/F=menu.dat" gives Key "/F=" and Value "MENU.DAT", and "/e" gives Key "/E" with an empty Value.
// A word without a leading slash leaves Key empty and keeps its case in Value.
CommandSwitch SplitSwitch(std::string_view argument) {
  std::string_view a = argument.substr(0, 89);
  CommandSwitch sw;
  if (a.size() > 1 && a[0] == '/') {
    sw.Key = UpperCase(a.substr(0, 3));
    sw.Value = UpperCase(a.size() > 3 ? a.substr(3) : std::string_view());
  } else {
    sw.Value = a;
  }
  return sw;
}

// A quoted argument holding "/E /N" becomes two words; runs of blanks produce no empty ones.
std::vector<std::string> DosArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string word;
    for (char c : Utf8ToCp437(argv[i])) {
      if (c == ' ' || c == '\t') {
        if (!word.empty()) args.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) args.push_back(word);
  }
  return args;
}

void StartUp(const std::vector<std::string>& arguments) {
  ResetGlobals();
  // Has to follow ResetGlobals, since it sets RestrictedMode and SystemMenuDir on top of the start
  // values.
  ApplyRestrictedSession();
  PickKit.mouse = TheConsole().MousePresent();
  StartVideoMode = Video.mode;
  HomeDir = CurrentDirText();
  std::string swap = HomeDir.str();
  if (swap.empty() || swap.back() != '\\') swap += '\\';
  SwapDir = swap;
  DateText = MakeDateText();
  EnteredPassword = "";
  SetTextBackground(0);
  SetTextColor(kYellow);
  ChooseColourScheme();
  SetPickFrameChars(KitFrameChars);
  ReadConfiguration();
  RegisterPickKeys();

  for (const std::string& arg : arguments) {
    CommandSwitch sw = SplitSwitch(arg);
    if (sw.Key == "/F=" && !sw.Value.empty()) MenuFileName = sw.Value;
    if (sw.Key == "/2") StartWithLinks = true;
    if (sw.Key == "/L=" && !sw.Value.empty()) LinkFileName = sw.Value;
    if (sw.Key == "/E")
      EmsFirst = true;
    else if (sw.Key == "/N")
      NoSwap = true;
    else if (sw.Key == "/D" || sw.Key == "/D=")
      DiskSwapOnly = true;
    if (sw.Key == "/D=" && !sw.Value.empty()) {
      std::string dir = sw.Value.str();
      // "D:" stays as it is and "TMP" becomes "TMP\"; a bare "/D=" sets DiskSwapOnly but keeps the
      // start directory.
      if (dir.back() != '\\' && dir.back() != ':') dir += '\\';
      SwapDir = dir;
    }
  }
  // Waits until the switches are read: it prefixes the menu directory to both file names, and a
  // later /F= or /L= would overwrite the joined path.
  PlaceSystemMenuFiles();
  AddFormUserKey(Key::F2);
  AddFormUserKey(Key::AltS);
  FormKit.mouse = TheConsole().MousePresent();
  // F1 everywhere: the kits hand over where they were; the viewer shows the same help.
  PickKit.help = [](uint16_t) { RunHelpViewer(); };
  FormKit.help = RunHelpViewer;
  PullDownHelp = RunHelpViewer;
  FollowHotKey = FollowListHotKey;
}

void ConfigureSwapping() {
  Swap.SwapToAnyDrive = true;
  Swap.SwapMessages = false;
  Swap.UseXms = true;
  Swap.EmsBeforeXms = EmsFirst;
  // Comes last so that it overrides the UseXms set above, even when /E was given too.
  if (DiskSwapOnly) {
    Swap.UseEms = false;
    Swap.UseXms = false;
  }
}

int MainLoop() {
  SetWindow(1, 1, kScreenCols, kScreenRows);
  ClearWindow();

  ConfigureSwapping();

  ListDone = false;
  if (StartWithLinks) {
    do RunLinkedFile();
    while (!ListDone);
  } else {
    do RunMenuItem();
    while (!ListDone);
  }

  // Clears a request left over from the lists, which would otherwise end this loop after one pass.
  QuitRequested = false;
  do MainMenuScreen();
  while (!QuitRequested);

  // Ending goes on even when the start directory has gone.
  ChangeDosDir(HomeDir.view());
  SetWindow(1, 1, kScreenCols, kScreenRows);
  SetTextBackground(0);
  SetTextColor(kYellow);
  ClearWindow();
  TheConsole().Present();
  return MainMenuFault.empty() ? 0 : 1;
}
