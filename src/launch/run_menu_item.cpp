#include "launch/run_menu_item.h"

#include "app/globals.h"
#include "editors/delete_menu_item.h"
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
  CommandLine line = ChooseMenuItem(item);
  if (!line.program.empty()) {
    std::string failure = "  I am unable to load " + item.ProgramFile.str() + "  ";
    RunCommand(RunRequest{line, item.ProgramExt == "BAT", item.PauseOnReturn == "Y",
                          " I will try to RUN without swapping. ", failure, false});
  }
  DiscardFrames(depth);
}

CommandLine ChooseMenuItem(MenuItemRec& item) {
  Text<100> fileName = OpenListScreen(MenuFileName.view());

  LoadMenuItems(fileName.view());
  if (NoItems) {
    PaintBackdrop();
    MessageBox(" ATTENTION ", " No Menu Item! Use the \"SETUP\" Option ");
    CloseFrame();
    ListDone = true;
    return {};
  }
  PickCommand = "";
  int16_t chosen = RunMenuPickList(" RUN MENU ", PickColors);
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    ListDone = true;
    return {};
  }
  if (PickCommand == "SETUP") {
    CreateMenuItem(MenuFileName.view(), true);
    ListDone = false;
    return {};
  }
  if (PickCommand == "EDIT") {
    EditMenuItem(MenuFileName.view(), ChosenRecord);
    return {};
  }
  if (PickCommand == "DELETE") {
    DeleteMenuItem(MenuFileName.view(), int16_t(ChosenRecord));
    return {};
  }

  // A list that could not be shown gives -1: nothing was chosen, so no record
  // is read (record 65535 could exist and must not run).
  if (chosen < 0 || !ReadMenuItem(fileName.view(), ChosenRecord, item)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Error Encountered Reading from Disk! ");
    CloseFrame();
    return {};
  }
  // Another launcher may have removed records since the list was read: the
  // number may now name another item, which must not run.
  if (!StillListed(ChosenRecord, item)) {
    ShowListChanged();
    CloseFrame();
    return {};
  }
  bool hasParameters = !item.Parameters.empty();

  if (!item.Password.empty()) {
    SetWindow(1, 1, 80, 24);
    PaintBackdrop();
    std::string typed;
    PasswordCheck check = CheckPassword(item.Password.view(), EnteredPassword.capacity, &typed);
    EnteredPassword = typed;
    if (check == PasswordCheck::Abandoned) return {};
    if (check == PasswordCheck::Refused) {
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password! ");
      return {};
    }
  }

  Text<100> parameters = Trim(item.Parameters.view());
  std::string path = item.ProgramPath.str();
  Text<100> fullName = Trim(DosPathJoin(path, item.ProgramFile.view()));

  std::string programFound;
  // A long host name stands behind the 8 characters that fit (JOURNALC.EXE: journalctl).
  if (!FindOnPath(fullName.view(), programFound, NameField{item.ProgramName.capacity, true})) {
    MessageBox(" ERROR ", " Can't find " + FilePart(fullName.view()) + "! Check your program PATH.");
    return {};
  }
  PickKit.mouse = false;
  WriteLine("");
  WriteLine("");

  // Whole, not cut to a capacity: a cut name would be another file.
  std::string returnDir = CurrentDirText();
  // Found relative to the directory we are about to leave.
  CommandLine line;
  line.program = AbsoluteDosName(programFound, returnDir);
  if (!path.empty() && ChangeDosDir(path) != 0) {
    MessageBox(" ERROR ", " Invalid Path! \"" + path + "\"");
    ChangeBackTo(returnDir);
    ClearWindow();
    return {};
  }

  SetWindow(1, 1, 80, 25);
  SetTextBackground(0);
  SetTextColor(7);
  ClearWindow();
  FastWriteAt(30, 1, item.Title.view(), TitleAttr);

  line.words = SplitWords(parameters.view());
  std::string shown = line.program;
  if (hasParameters) shown += " " + parameters.str();
  line.shown = Text<89>(shown).str();
  return line;
}
