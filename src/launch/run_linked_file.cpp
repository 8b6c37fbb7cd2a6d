#include "launch/run_linked_file.h"

#include "app/globals.h"
#include "editors/link_editor.h"
#include "launch/run_command.h"
#include "platform/dos/dos.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"

void RunLinkedFile() {
  uint16_t depth = FrameDepth;
  std::string line = ChooseLinkedFile();
  if (!line.empty()) {
    RunCommand(RunRequest{line, true, false, " I will try to RUN without swapping ",
                          "  I am unable to execute the link ", true});
  }
  DiscardFrames(depth);
}

std::string ChooseLinkedFile() {
  PickCommand = "";
  SetWindow(1, 1, 80, 25);
  GotoXY(1, 25);
  ClearToEndOfLine();
  Text<80> fileName = OpenListScreen(LinkFileName.view());

  LoadLinks(fileName.view());
  if (NoItems) {
    PaintBackdrop();
    MessageBox(" ATTENTION ", " No LINKED File! Use the \"SETUP\" Option ");
    CloseFrame();
    ListDone = true;
    return std::string();
  }
  int16_t chosen = RunLinkPickList(" RUN LINK ", PickColors);
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    ListDone = true;
    return std::string();
  }
  if (PickCommand == "SETUP") {
    CreateLinkFromList();
    ListDone = false;
    return std::string();
  }
  if (PickCommand == "EDIT") {
    EditLinkItem(ChosenRecord);
    ListDone = false;
    return std::string();
  }
  // The delete flow takes this key once it exists; until then the list comes back.
  if (PickCommand == "DELETE") return std::string();

  CloseFrame();
  SetWindow(1, 1, 80, 25);
  LinkRec link;
  // -1 (the list could not be shown) chooses nothing; record 65535 must not run.
  if (chosen < 0 || !ReadLink(fileName.view(), ChosenRecord, link)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Error Encountered Reading from Disk! ");
    return std::string();
  }

  if (!link.Password.empty()) {
    PaintBackdrop();
    PasswordCheck check = CheckPassword(link.Password.view(), 35);
    if (check == PasswordCheck::Abandoned) return std::string();
    if (check == PasswordCheck::Refused) {
      MessageBox(" ERROR ", " You have supplied an Invalid Password! ");
      return std::string();
    }
  }

  Text<40> makeCurrent = link.DocumentDir;
  std::string dir = link.DocumentDir.str();
  if (dir.empty()) {
    dir = Text<40>(CurrentDirText()).str();
    if (dir.size() == 3 && dir[2] == '\\') dir = dir.substr(0, 2);
  } else if (dir.size() == 3 && dir[2] == '\\') {
    dir = dir.substr(0, 2);
  } else if (dir == "\\") {
    dir.clear();
  }
  Text<40> documentDir = dir;
  std::string arguments = link.ProgramParameters.str();
  if (link.SpaceAfterParameter == "Y") arguments += " ";
  arguments += documentDir.str() + "\\" + link.DocumentName.str();
  Text<80> argumentText = arguments;

  std::string programFound;
  if (!FindOnPath(link.ProgramFile.view(), programFound)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Can't find " + FilePart(link.ProgramFile.view()) + "! Check your program PATH.");
    return std::string();
  }
  WriteLine("");
  WriteLine("");
  FastWriteAt(3, 3, link.DocumentName.view(), TitleAttr);

  Text<80> returnDir = CurrentDirText();
  // Found relative to the directory we are about to leave.
  std::string program = AbsoluteDosName(programFound, returnDir.view());
  if (!makeCurrent.empty() && ChangeDosDir(makeCurrent.view()) != 0) {
    ClearWindow();
    PaintBackdrop();
    MessageBox(" ERROR ", " Invalid Path! \"" + makeCurrent.str() + "\"");
    ChangeBackTo(returnDir.view());
    ClearWindow();
    return std::string();
  }

  SetTextColor(7);
  ClearWindow();
  FastWriteAt(30, 1, link.DocumentName.view(), TitleAttr);
  std::string tail = Text<80>(" " + argumentText.str()).str();
  return Text<89>(program + tail).str();
}
