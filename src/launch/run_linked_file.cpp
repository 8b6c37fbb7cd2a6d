#include "launch/run_linked_file.h"

#include "app/globals.h"
#include "editors/delete_link_item.h"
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

namespace {

// A drive root gives its drive alone and a lone "\" nothing, so that the
// backslash in front of the name is not doubled.
std::string DocumentDirForLine(const std::string& dir) {
  if (dir.size() == 3 && dir[2] == '\\') return dir.substr(0, 2);
  if (dir == "\\") return std::string();
  return dir;
}

}  // namespace

void RunLinkedFile() {
  uint16_t depth = FrameDepth;
  CommandLine line = ChooseLinkedFile();
  if (!line.program.empty()) {
    RunCommand(RunRequest{line, true, false, " I will try to RUN without swapping ",
                          "  I am unable to execute the link ", true});
  }
  DiscardFrames(depth);
}

CommandLine ChooseLinkedFile() {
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
    return {};
  }
  int16_t chosen = RunLinkPickList(" RUN LINK ", PickColors);
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    ListDone = true;
    return {};
  }
  if (PickCommand == "SETUP") {
    CreateLinkFromList();
    ListDone = false;
    return {};
  }
  if (PickCommand == "EDIT") {
    EditLinkItem(ChosenRecord);
    ListDone = false;
    return {};
  }
  if (PickCommand == "DELETE") {
    DeleteLinkItem(uint8_t(ChosenRecord));
    return {};
  }

  CloseFrame();
  SetWindow(1, 1, 80, 25);
  LinkRec link;
  // -1 (the list could not be shown) chooses nothing; record 65535 must not run.
  if (chosen < 0 || !ReadLink(fileName.view(), ChosenRecord, link)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Error Encountered Reading from Disk! ");
    return {};
  }
  // Another launcher may have removed links since the list was read.
  if (!StillListed(ChosenRecord, link)) {
    ShowListChanged();
    return {};
  }

  if (!link.Password.empty()) {
    PaintBackdrop();
    PasswordCheck check = CheckPassword(link.Password.view(), 35);
    if (check == PasswordCheck::Abandoned) return {};
    if (check == PasswordCheck::Refused) {
      MessageBox(" ERROR ", " You have supplied an Invalid Password! ");
      return {};
    }
  }

  Text<40> makeCurrent = link.DocumentDir;
  // The directory in front of the document (the current one when none is
  // stored), in DOS form, a relative one made absolute so that it still
  // names the document once it is current: what runs gets it whole, what is
  // shown keeps the capacity of 40.
  std::string dir = link.DocumentDir.empty() ? CurrentDirText() : DosPathForm(link.DocumentDir.view());
  if (dir[0] != '\\' && (dir.size() < 2 || dir[1] != ':')) dir = AbsoluteDosName(dir, CurrentDirText());
  std::string document = DocumentDirForLine(dir) + "\\" + link.DocumentName.str();
  // Names hold 12 characters: a longer host name stands behind the 12 that fit.
  const NameField nameField{link.DocumentName.capacity, false};
  std::string longer = LongHostName(document, nameField);
  std::string documentName = longer.substr(document.size() - link.DocumentName.size());
  document = longer;
  std::string shownDocument = DocumentDirForLine(Text<40>(dir).str()) + "\\" + documentName;
  std::string parameters = link.ProgramParameters.str();
  bool space = link.SpaceAfterParameter == "Y";
  std::string arguments = parameters + (space ? " " : "") + shownDocument;
  Text<80> argumentText = arguments;

  std::string programFound;
  if (!FindOnPath(link.ProgramFile.view(), programFound, nameField)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Can't find " + FilePart(link.ProgramFile.view()) + "! Check your program PATH.");
    return {};
  }
  WriteLine("");
  WriteLine("");
  FastWriteAt(3, 3, link.DocumentName.view(), TitleAttr);

  // Whole, not cut to a capacity: a cut name would be another file.
  std::string returnDir = CurrentDirText();
  CommandLine line;
  // Found relative to the directory we are about to leave.
  line.program = AbsoluteDosName(programFound, returnDir);
  if (!makeCurrent.empty() && ChangeDosDir(makeCurrent.view()) != 0) {
    ClearWindow();
    PaintBackdrop();
    MessageBox(" ERROR ", " Invalid Path! \"" + makeCurrent.str() + "\"");
    ChangeBackTo(returnDir);
    ClearWindow();
    return {};
  }

  SetTextColor(7);
  ClearWindow();
  FastWriteAt(30, 1, link.DocumentName.view(), TitleAttr);
  // Only the parameters are split; the document is one word, glued to the
  // last parameter when no blank stands between them (/RC:\LETTERS\JAN.TXT).
  bool open = false;
  line.words = SplitWords(parameters, &open);
  if (!space && open)
    line.words.back() += document;
  else
    line.words.push_back(document);
  std::string tail = Text<80>(" " + argumentText.str()).str();
  line.shown = Text<89>(line.program + tail).str();
  return line;
}
