#include "steps/chosen_record.h"

#include <string>

#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/passed_over.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"

namespace {

bool ReadChosen(std::string_view file, uint16_t n, MenuItemRec& rec) { return ReadMenuItem(file, n, rec); }
bool ReadChosen(std::string_view file, uint16_t n, LinkRec& rec) { return ReadLink(file, n, rec); }

bool IsLinkList(PickList list) {
  return list == PickList::RunLink || list == PickList::EditLink || list == PickList::DeleteLink;
}

}  // namespace

template <class Rec>
Chosen TakeChosenRecord(std::string_view file, int chosen, Rec& rec, const PasswordAsk& ask) {
  if (chosen < 0 || !ReadChosen(file, uint16_t(chosen), rec)) return Chosen::Unread;
  // Another launcher may have removed records since the list was read: the
  // number may now name another record, which must not be used.
  if (!StillListed(uint16_t(chosen), rec)) {
    ShowListChanged();
    return Chosen::Changed;
  }
  if (rec.Password.empty()) return Chosen::Ready;
  if (ask.beforePrompt) ask.beforePrompt();
  std::string typed;
  PasswordCheck check = CheckPassword(rec.Password.view(), ask.keep, &typed);
  if (ask.intoEntered) EnteredPassword = typed;
  if (check == PasswordCheck::Abandoned) return Chosen::Abandoned;
  if (check == PasswordCheck::Refused) return Chosen::Refused;
  return Chosen::Ready;
}

template Chosen TakeChosenRecord(std::string_view, int, MenuItemRec&, const PasswordAsk&);
template Chosen TakeChosenRecord(std::string_view, int, LinkRec&, const PasswordAsk&);

std::string BeginMenuPass(std::string_view fileName) {
  EnteredPassword = "";
  return LocateRecordFile(fileName);
}

int ChooseRecord(const RecordList& l, std::string_view file, uint16_t recordNo) {
  int chosen = recordNo;
  bool links = IsLinkList(l.list);
  if (recordNo == 0) {
    if (links)
      LoadLinks(file);
    else
      LoadMenuItems(file);
    if (NoItems) {
      *l.done = true;
      PaintBackdrop();
      MessageBox(l.emptyTitle, l.emptyText);
      if (l.closeFrameWhenEmpty) CloseFrame();
      return 0;
    }
    ShowListKeyLine();
    chosen = links ? RunLinkPickList(l.header, PickColors) : RunMenuPickList(l.header, PickColors);
  }
  ChosenRecord = uint16_t(chosen);
  if (chosen == 0) {
    *l.done = true;
    return 0;
  }
  // A hot key ends a list that was shown, on a record; the table decides
  // whether it leads to another flow.
  bool hotKey = recordNo == 0 && chosen > 0 && !PickCommand.empty();
  if (hotKey && FollowHotKey && FollowHotKey(l.list, uint16_t(chosen))) return 0;
  return chosen;
}
