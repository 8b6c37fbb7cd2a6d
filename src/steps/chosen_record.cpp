#include "steps/chosen_record.h"

#include <string>

#include "data/pick_entries.h"
#include "data/record_file.h"
#include "screen/boxes.h"
#include "screen/list_status.h"
#include "screen/passed_over.h"
#include "screen/password_check.h"
#include "screen/picklist.h"
#include "screen/window.h"
#include "state/globals.h"
#include "steps/file_trouble.h"
#include "steps/session_record.h"

namespace {

const RecordKind& ListedKind(PickList list) {
  bool links = list == PickList::RunLink || list == PickList::EditLink || list == PickList::DeleteLink;
  return links ? kLinkKind : kMenuItemKind;
}

}  // namespace

Chosen TakeChosenRecord(std::string_view file, int chosen, RecordBuffer rec, const PasswordAsk& ask) {
  if (chosen < 0 || !ReadRecordOf(file, uint16_t(chosen), rec)) return Chosen::Unread;
  // Another launcher may have removed records since the list was read: the
  // number may now name another record, which must not be used.
  if (!StillListed(uint16_t(chosen), rec)) {
    ShowListChanged();
    return Chosen::Changed;
  }
  std::string_view password = FieldText(rec, rec.kind.passwordField);
  if (password.empty()) return Chosen::Ready;
  if (ask.beforePrompt) ask.beforePrompt();
  std::string typed;
  PasswordCheck check = CheckPassword(password, ask.keep, &typed);
  if (ask.intoEntered) EnteredPassword = typed;
  if (check == PasswordCheck::Abandoned) return Chosen::Abandoned;
  if (check == PasswordCheck::Refused) {
    NoteWrongPassword(KeyText(rec));
    return Chosen::Refused;
  }
  return Chosen::Ready;
}

std::string BeginMenuPass(std::string_view fileName) {
  EnteredPassword = "";
  return LocateRecordFile(fileName);
}

int ChooseRecord(const RecordList& l, std::string_view file, uint16_t recordNo) {
  int chosen = recordNo;
  const RecordKind& kind = ListedKind(l.list);
  if (recordNo == 0) {
    LoadOutcome load = LoadEntries(file, kind);
    if (load != LoadOutcome::Loaded) {
      *l.done = true;
      PaintBackdrop();
      // Nothing to list is only for a file that is missing or empty: one
      // that is there but cannot be read is named, with why.
      std::string trouble = ReadTroubleText(file, load);
      if (trouble.empty())
        MessageBox(l.emptyTitle, l.emptyText);
      else
        MessageBox(" ERROR ", trouble);
      if (l.closeFrameWhenEmpty) CloseFrame();
      return 0;
    }
    ShowListKeyLine();
    chosen = RunPickList(kind, l.header, PickColors);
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
