#include "editors/delete_menu_item.h"

#include <string>

#include "state/globals.h"
#include "data/menu_file.h"
#include "editors/menu_item_editor.h"
#include "editors/remove_record.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"

void DeleteMenuItem(std::string_view fileName, int16_t recordNo) {
  EnteredPassword = "";
  std::string file;
  FindOnPath(fileName, file);
  PaintBackdrop();

  int16_t chosen = recordNo;
  if (recordNo <= 0) {
    LoadMenuItems(file);
    if (NoItems) {
      DeleteDone = true;
      PaintBackdrop();
      MessageBox(" ERROR! ", " No Menu Item! Use the \"SETUP\" Option ");
      return;
    }
    FastWriteAbs(8, 25, kListKeyLine, 0x70);
    chosen = RunMenuPickList(" DELETE MENU ", PickColors);
  }
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    DeleteDone = true;
    return;
  }
  // DeleteDone stays as it is: the DELETE MENU list comes back afterwards.
  if (PickCommand == "SETUP") {
    CreateMenuItem(MenuFileName.view(), true);
    return;
  }
  if (PickCommand == "EDIT") {
    EditMenuItem(MenuFileName.view(), ChosenRecord);
    return;
  }

  MenuItemRec item;
  // A list that could not be shown gives -1: nothing was chosen, so no record is read.
  if (chosen < 0 || !ReadMenuItem(file, ChosenRecord, item)) {
    PaintBackdrop();
    MessageBox(" ERROR ", " Error Reading from Disk! ");
    DeleteDone = true;
    return;
  }
  // Another launcher may have removed records since the list was read: the
  // number may now name another item.
  if (!StillListed(ChosenRecord, item)) {
    ShowListChanged();
    return;
  }

  if (!item.Password.empty()) {
    PaintBackdrop();
    std::string typed;
    PasswordCheck check = CheckPassword(item.Password.view(), EnteredPassword.capacity, &typed);
    EnteredPassword = typed;
    if (check == PasswordCheck::Abandoned) return;
    if (check == PasswordCheck::Refused) {
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password!! ");
      return;
    }
    ClearWindow();
  }

  PaintBackdrop();
  uint8_t answer = QuestionBox(" " + item.Title.str() + " ", " This Menu Item is to be DELETED ",
                               " Should I delete it? (Y/N/Esc) : ", YesNoKeys());
  if (answer != 'Y') return;

  RecordRemoval removal;
  RemoveOutcome begun = BeginMenuItemRemoval(file, ChosenRecord, item, removal);
  CompleteRemoval(begun, removal, file, " Delete Item ", item.Title.view(), true);
}
