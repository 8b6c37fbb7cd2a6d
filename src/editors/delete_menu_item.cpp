#include "editors/delete_menu_item.h"

#include <string>

#include "data/menu_file.h"
#include "editors/remove_record.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/chosen_record.h"

namespace {

const RecordList kDeleteMenuList = {
    PickList::DeleteMenu, " DELETE MENU ", " ERROR! ", " No Menu Item! Use the \"SETUP\" Option ", false,
    &DeleteDone};

const RemovalTexts kRemoval = {" This Menu Item is to be DELETED ",
                               " Should I delete it? (Y/N/Esc) : ", " Delete Item ", true};

}  // namespace

void DeleteMenuItem(std::string_view fileName, uint16_t recordNo) {
  std::string file = BeginMenuPass(fileName);
  PaintBackdrop();

  int chosen = ChooseRecord(kDeleteMenuList, file, recordNo);
  if (chosen == 0) return;
  MenuItemRec item;
  // The typed text goes to EnteredPassword, so its capacity is the length compared. The backdrop
  // is painted just when a password has to be asked.
  Chosen outcome = TakeChosenRecord(file, chosen, item, {EnteredPassword.capacity, true, PaintBackdrop});
  if (ChosenForRemoval(outcome, !item.Password.empty())) ConfirmAndRemove(file, item, kRemoval);
}
