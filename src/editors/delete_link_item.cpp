#include "editors/delete_link_item.h"

#include <string>

#include "data/link_file.h"
#include "editors/remove_record.h"
#include "platform/video/video.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/passed_over.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/chosen_record.h"

namespace {

const RecordList kDeleteLinkList = {
    PickList::DeleteLink, " DELETE LINK ", " ERROR! ", " No LINKED File! Use the \"SETUP\" Option ", false,
    &DeleteDone};

const RemovalTexts kRemoval = {" This Link Item is to be DELETED ",
                               " Should I Delete it? (Y/N/Esc) : ", " Delete LINK ", false};

void DeleteLinkPass(std::string_view fileName, uint16_t recordNo) {
  PickCommand = "";
  std::string file = LocateRecordFile(fileName);

  if (recordNo == 0) OpenBannerFrame();
  int chosen = ChooseRecord(kDeleteLinkList, file, recordNo);
  if (chosen == 0) return;
  LinkRec link;
  // Both passwords are held in the link's capacity of 15 here.
  PasswordAsk ask = {decltype(link.Password)::capacity, false, PaintBackdrop};
  Chosen outcome = TakeChosenRecord(file, chosen, link, ask);
  if (ChosenForRemoval(outcome, !link.Password.empty())) ConfirmAndRemove(file, link, kRemoval);
}

}  // namespace

void DeleteLinkItem(std::string_view fileName, uint16_t recordNo) {
  // Taken before the pass opens anything, so the loop below closes just the frames added since.
  uint16_t depth = FrameDepth;
  DeleteLinkPass(fileName, recordNo);
  // The banner frame of the list goes with the pass, so passes do not pile up.
  while (FrameDepth > depth) CloseFrame();
}
