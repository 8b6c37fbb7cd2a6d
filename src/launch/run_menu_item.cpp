#include "launch/run_menu_item.h"

#include "app/globals.h"
#include "editors/menu_item_editor.h"
#include "launch/run_command.h"
#include "platform/dos/dos.h"
#include "platform/kits/pick_kit.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"

void RunMenuItem() {
  uint16_t depth = FrameDepth;
  MenuItemRec item;
  std::string line = ChooseMenuItem(item);
  if (!line.empty()) {
    std::string failure = "  I am unable to load " + item.ProgramFile.str() + "  ";
    RunCommand(RunRequest{line, item.ProgramExt == "BAT", item.PauseOnReturn == "Y",
                          " I will try to RUN without swapping. ", failure, false});
  }
  DiscardFrames(depth);
}

std::string ChooseMenuItem(MenuItemRec& item) {
  Text<100> fileName = OpenListScreen(MenuFileName.view());

  LoadMenuItems(fileName.view());
  if (NoItems) {
    PaintBackdrop();
    MessageBox(" ATTENTION ", " No Menu Item! Use the \"SETUP\" Option ");
    CloseFrame();
    ListDone = true;
    return std::string();
  }
  PickCommand = "";
  int16_t chosen = RunMenuPickList(" RUN MENU ", PickColors);
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    ListDone = true;
    return std::string();
  }
  if (PickCommand == "SETUP") {
    CreateMenuItem(MenuFileName.view(), true);
    ListDone = false;
    return std::string();
  }
  if (PickCommand == "EDIT") {
    EditMenuItem(MenuFileName.view(), ChosenRecord);
    return std::string();
  }
  // The delete flow takes this key once it exists; until then the list comes back.
  if (PickCommand == "DELETE") return std::string();

  // A list that could not be shown gives -1: nothing was chosen, so no record
  // is read (record 65535 could exist and must not run).
  if (chosen < 0 || !ReadMenuItem(fileName.view(), ChosenRecord, item)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Error Encountered Reading from Disk! ");
    CloseFrame();
    return std::string();
  }
  bool hasParameters = !item.Parameters.empty();

  if (!item.Password.empty()) {
    SetWindow(1, 1, 80, 24);
    PaintBackdrop();
    std::string typed;
    PasswordCheck check = CheckPassword(item.Password.view(), EnteredPassword.capacity, &typed);
    EnteredPassword = typed;
    if (check == PasswordCheck::Abandoned) return std::string();
    if (check == PasswordCheck::Refused) {
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password! ");
      return std::string();
    }
  }

  Text<100> parameters = Trim(item.Parameters.view());
  std::string path = item.ProgramPath.str();
  Text<100> fullName;
  if (path.empty()) fullName = item.ProgramFile.view();
  else if ((path.size() == 3 && path[2] == '\\') || path == "\\") fullName = path + item.ProgramFile.str();
  else fullName = path + "\\" + item.ProgramFile.str();
  fullName = Trim(fullName.view());

  Text<100> program;
  std::string programFound;
  if (!FindOnPath(fullName.view(), programFound)) {
    MessageBox(" ERROR ", " Can't find " + FilePart(fullName.view()) + "! Check your program PATH.");
    return std::string();
  }
  PickKit.mouse = false;
  WriteLine("");
  WriteLine("");

  Text<100> returnDir = CurrentDirText();
  // Found relative to the directory we are about to leave.
  program = AbsoluteDosName(programFound, returnDir.view());
  if (!path.empty() && ChangeDosDir(path) != 0) {
    MessageBox(" ERROR ", " Invalid Path! \"" + path + "\"");
    ChangeBackTo(returnDir.view());
    ClearWindow();
    return std::string();
  }

  SetWindow(1, 1, 80, 25);
  SetTextBackground(0);
  SetTextColor(7);
  ClearWindow();
  FastWriteAt(30, 1, item.Title.view(), TitleAttr);

  std::string line = program.str();
  if (hasParameters) line += " " + parameters.str();
  return Text<89>(line).str();
}
