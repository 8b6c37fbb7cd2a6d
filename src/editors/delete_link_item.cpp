#include "editors/delete_link_item.h"

#include <string>

#include "state/globals.h"
#include "data/link_file.h"
#include "editors/link_editor.h"
#include "editors/remove_record.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"

namespace {

void DeleteLinkPass(uint8_t recordNo) {
  PickCommand = "";
  std::string file;
  FindOnPath(LinkFileName.view(), file);

  int16_t chosen = recordNo;
  if (recordNo == 0) {
    OpenFrame(1, 1, 80, 24, kBanner, TitleAttr, 0x0F, 1);
    PaintBackdrop();
    LoadLinks(file);
    if (NoItems) {
      DeleteDone = true;
      PaintBackdrop();
      MessageBox(" ERROR! ", " No LINKED File! Use the \"SETUP\" Option ");
      return;
    }
    FastWriteAbs(8, 25, kListKeyLine, 0x70);
    chosen = RunLinkPickList(" DELETE LINK ", PickColors);
    if (chosen == 0) {
      DeleteDone = true;
      return;
    }
  }
  ChosenRecord = uint16_t(chosen);
  // DeleteDone stays as it is: the DELETE LINK list comes back afterwards.
  if (PickCommand == "SETUP") {
    CreateLinkFromList();
    ListDone = false;
    return;
  }
  if (PickCommand == "EDIT") {
    EditLinkItem(ChosenRecord);
    ListDone = false;
    return;
  }

  LinkRec link;
  // A list that could not be shown gives -1: nothing was chosen, so no record is read.
  if (chosen < 0 || !ReadLink(file, ChosenRecord, link)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Error Reading from Disk! ");
    DeleteDone = true;
    return;
  }
  // Another launcher may have removed links since the list was read.
  if (!StillListed(ChosenRecord, link)) {
    ShowListChanged();
    return;
  }

  if (!link.Password.empty()) {
    PaintBackdrop();
    PasswordCheck check = CheckPassword(link.Password.view(), link.Password.capacity);
    if (check == PasswordCheck::Abandoned) return;
    if (check == PasswordCheck::Refused) {
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password!! ");
      return;
    }
    ClearWindow();
  }

  PaintBackdrop();
  uint8_t answer = QuestionBox(" " + link.DocumentName.str() + " ", " This Link Item is to be DELETED ",
                               " Should I Delete it? (Y/N/Esc) : ", YesNoKeys());
  if (answer != 'Y') return;

  RecordRemoval removal;
  RemoveOutcome begun = BeginLinkRemoval(file, ChosenRecord, link, removal);
  CompleteRemoval(begun, removal, file, " Delete LINK ", link.DocumentName.view(), false);
}

}  // namespace

void DeleteLinkItem(uint8_t recordNo) {
  uint16_t depth = FrameDepth;
  DeleteLinkPass(recordNo);
  // The banner frame of the list goes with the pass, so passes do not pile up.
  while (FrameDepth > depth) CloseFrame();
}
