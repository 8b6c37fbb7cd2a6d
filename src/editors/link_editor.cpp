#include "editors/link_editor.h"

#include <bitset>
#include <string>

#include "app/globals.h"
#include "data/link_file.h"
#include "data/record_file.h"
#include "editors/delete_link_item.h"
#include "editors/editor_form.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"

namespace {

constexpr int kLabelCol = 10;
constexpr int kFieldCol = kLabelCol + 24;

void BuildForm(EntryForm& form, LinkRec& rec) {
  StartEditorForm(form);
  AddTextField(form, kLabelCol, 11, "Document Name         ", kFieldCol, std::string(12, '!'), rec.DocumentName);
  AddTextField(form, kLabelCol, 12, "Document Directory    ", kFieldCol, std::string(40, '!'), rec.DocumentDir);
  AddTextField(form, kLabelCol, 13, "Program Name          ", kFieldCol, std::string(12, '!'), rec.ProgramName);
  AddTextField(form, kLabelCol, 14, "Program Path          ", kFieldCol, std::string(40, '!'), rec.ProgramPath);
  AddTextField(form, kLabelCol, 15, "Program Parameters    ", kFieldCol, std::string(25, 'X'),
               rec.ProgramParameters);
  AddTextField(form, kLabelCol, 16, "Space After Parameter?", kFieldCol, "!", rec.SpaceAfterParameter);
  AddTextField(form, kLabelCol, 17, "Password              ", kFieldCol, std::string(15, 'X'), rec.Password,
               true);
}

bool NamesFilled(const LinkRec& rec) { return !rec.DocumentName.empty() && !rec.ProgramName.empty(); }

// A program found along the path wins over the path typed.
void PrepareLink(LinkRec& rec) {
  rec.Password = Trim(rec.Password.view());
  std::string found;
  if (FindOnPath(rec.ProgramName.view(), found)) {
    rec.ProgramFile = found;
    return;
  }
  BuildLinkProgramFile(rec);
}

// The link file as found along the path, or made empty where a new one goes.
bool LocateOrCreate(std::string& file) {
  if (FindOnPath(LinkFileName.view(), file)) return true;
  if (EnsureRecordFile(file)) return true;
  PaintBackdrop();
  MessageBox(" ERROR! ", " I am unable to create " + LinkFileName.str() + "!");
  ListDone = true;
  return false;
}

void ReadingError() { MessageBox(" ERROR ", " Error Encountered reading " + LinkFileName.str() + " "); }

constexpr std::string_view kFillNames = " The NAME fields HAVE to be filled!";

}  // namespace

void OpenLinkUtilityWindow() {
  OpenFrame(8, 6, 75, 20, " LINK UTILITY ", TitleAttr, 0x07, 2);
  ClearWindow();
}

void CreateLinkItem(bool fromList) {
  EnteredPassword = "";
  SetTextColor(14);
  std::string file;
  if (!LocateOrCreate(file)) return;
  ClearWindow();
  WriteFormHint();
  LinkRec rec{};

  EntryForm form;
  BuildForm(form, rec);
  if (!RunEditorForm(form)) {
    ListDone = true;
    return;
  }
  if (!NamesFilled(rec)) {
    MessageBox(" Error ", kFillNames);
    return;
  }
  PrepareLink(rec);
  uint16_t recordNo = 0;
  WriteResult written = AddLink(file, rec, recordNo);
  if (written == WriteResult::CannotOpen || written == WriteResult::ReadFailed) {
    ReadingError();
    return;
  }
  if (written != WriteResult::Ok) {
    MessageBox(" ERROR ", " Error Encountered Writing to Disk! The link was not saved. ");
    return;
  }
  if (fromList) {
    CloseFrame();
    PaintBackdrop();
    return;
  }
  ClearWindow();
  std::bitset<256> keys;
  for (uint8_t k : {uint8_t('Y'), uint8_t('N'), uint8_t(13), uint8_t(27)}) keys.set(k);
  uint8_t answer = QuestionBox(" Success! ", " Will you now Create Another Link Item? ", " Y/N/Esc : ", keys);
  ListDone = answer != 'Y';
}

void CreateLinkFromList() {
  uint16_t depth = FrameDepth;
  OpenLinkUtilityWindow();
  CreateLinkItem(true);
  // A save closes the window itself.
  if (FrameDepth > depth) CloseFrame();
}

void EditLinkItem(uint16_t recordNo) {
  EnteredPassword = "";
  SetTextColor(14);
  std::string file;
  if (!LocateOrCreate(file)) return;
  PaintBackdrop();

  bool listFailed = false;
  if (recordNo != 0) {
    ChosenRecord = recordNo;
  } else {
    LoadLinks(file);
    if (NoItems) {
      ListDone = true;
      PaintBackdrop();
      MessageBox(" ERROR! ", " No LINK Item! Use the \"SETUP\" Option ");
      return;
    }
    FastWriteAbs(8, 25, kListKeyLine, 0x70);
    int16_t chosen = RunLinkPickList(" EDIT LINK ", PickColors);
    ChosenRecord = uint16_t(chosen);
    listFailed = chosen < 0;
    if (chosen == 0) {
      ListDone = true;
      return;
    }
  }
  if (PickCommand == "DELETE") {
    DeleteLinkItem(uint8_t(ChosenRecord));
    DeleteDone = false;
    return;
  }
  // Alt-S here creates a new link, as it does in every other list.
  if (PickCommand == "SETUP") {
    CreateLinkFromList();
    ListDone = false;
    return;
  }

  LinkRec read;
  // A list that could not be shown chose nothing: no record is read.
  if (listFailed || !ReadLink(file, ChosenRecord, read)) {
    PaintBackdrop();
    MessageBox(" Error ", " Error Encountered Reading from Disk! ");
    ListDone = true;
    return;
  }
  // Another launcher may have changed the file since it was listed.
  if (!StillListed(ChosenRecord, read)) {
    ShowListChanged();
    return;
  }
  const LinkRec asRead = read;
  if (!read.Password.empty()) {
    std::string typed;
    PasswordCheck check = CheckPassword(read.Password.view(), EnteredPassword.capacity, &typed);
    EnteredPassword = typed;
    if (check == PasswordCheck::Abandoned) {
      PaintBackdrop();
      return;
    }
    if (check == PasswordCheck::Refused) {
      PaintBackdrop();
      MessageBox(" Error ", " You have supplied an Invalid Password!!");
      return;
    }
    read.Password = Trim(read.Password.view());
  }
  PaintBackdrop();
  OpenLinkUtilityWindow();
  WriteFormHint();

  LinkRec rec = read;
  EntryForm form;
  BuildForm(form, rec);
  if (!RunEditorForm(form)) {
    CloseFrame();
    ListDone = false;
    return;
  }
  if (!NamesFilled(rec)) {
    MessageBox(" Error ", kFillNames);
    CloseFrame();
    return;
  }
  PrepareLink(rec);
  WriteResult written = RewriteLinkIf(file, ChosenRecord, asRead, rec);
  if (written == WriteResult::Changed) {
    CloseFrame();
    ShowListChanged();
    return;
  }
  if (written == WriteResult::CannotOpen) {
    ReadingError();
    CloseFrame();
    return;
  }
  // Lost silently, the user would believe the change was kept.
  if (written != WriteResult::Ok)
    MessageBox(" ERROR ", " Error Encountered Writing to Disk! The change was not saved. ");
  CloseFrame();
  PaintBackdrop();
}
