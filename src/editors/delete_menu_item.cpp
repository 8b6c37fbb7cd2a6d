#include "editors/delete_menu_item.h"

#include <string>

#include "data/menu_file.h"
#include "editors/chosen_record.h"
#include "editors/remove_record.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/picklist.h"
#include "screen/status.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

// The confirmation, and on Y the removal of the chosen record.
void ConfirmAndRemove(const std::string& file, const MenuItemRec& item) {
  PaintBackdrop();
  uint8_t answer = QuestionBox(" " + item.Title.str() + " ", " This Menu Item is to be DELETED ",
                               " Should I delete it? (Y/N/Esc) : ", YesNoKeys());
  if (answer != 'Y') return;

  RecordRemoval removal;
  RemoveOutcome begun = BeginMenuItemRemoval(file, ChosenRecord, item, removal);
  CompleteRemoval(begun, removal, file, " Delete Item ", item.Title.view(), true);
}

}  // namespace

void DeleteMenuItem(std::string_view fileName, uint16_t recordNo) {
  EnteredPassword = "";
  std::string file;
  FindOnPath(fileName, file);
  PaintBackdrop();

  int chosen = recordNo;
  if (recordNo == 0) {
    LoadMenuItems(file);
    if (NoItems) {
      DeleteDone = true;
      PaintBackdrop();
      MessageBox(" ERROR! ", " No Menu Item! Use the \"SETUP\" Option ");
      return;
    }
    ShowListKeyLine();
    chosen = RunMenuPickList(" DELETE MENU ", PickColors);
  }
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    DeleteDone = true;
    return;
  }
  if (recordNo == 0 && HotKeyLeadsAway(PickList::DeleteMenu, chosen)) return;

  MenuItemRec item;
  switch (TakeChosenRecord(file, chosen, item, {EnteredPassword.capacity, true, PaintBackdrop})) {
    case Chosen::Ready:
      if (!item.Password.empty()) ClearWindow();
      ConfirmAndRemove(file, item);
      return;
    case Chosen::Unread:
      PaintBackdrop();
      MessageBox(" ERROR ", " Error Reading from Disk! ");
      DeleteDone = true;
      return;
    case Chosen::Refused:
      PaintBackdrop();
      MessageBox(" ERROR ", " You have supplied an Invalid Password!! ");
      return;
    case Chosen::Changed: case Chosen::Abandoned: return;
  }
}
