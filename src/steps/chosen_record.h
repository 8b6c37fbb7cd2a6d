// The step every list flow shares once a record is chosen: read it, make sure
// it is still the one the list showed, and ask its password. Menu items and
// links take it alike; each flow shows its own texts around the outcome.
#pragma once
#include <string>
#include <string_view>

#include "data/record_kind.h"
#include "state/globals.h"

enum class Chosen {
  Ready,      // read, still listed, and open or the password accepted
  Unread,     // the record cannot be read, or the list could not be shown
  Changed,    // another launcher has changed the file: the list-changed box was shown
  Abandoned,  // the password prompt was left or nothing typed: no message
  Refused,    // the password typed does not match: the flow shows its message
};

// How a flow asks the password.
struct PasswordAsk {
  int keep;                // the capacity both texts are held in (PasswordCheck)
  bool intoEntered;        // what was typed goes to EnteredPassword
  void (*beforePrompt)();  // drawn first, when there is a password to ask
};

// chosen is what the list gave (-1 when it could not be shown, which reads
// nothing: record 65535 could exist) or the record handed on; the record is
// read into rec (a MenuItemRec or a LinkRec).
Chosen TakeChosenRecord(std::string_view file, int chosen, RecordBuffer rec, const PasswordAsk& ask);

// How a menu item pass begins: no password typed yet, and the record file
// as found along the path (where a new one goes when it is not found).
std::string BeginMenuPass(std::string_view fileName);

// One list of records, as a flow shows it.
struct RecordList {
  PickList list;  // also tells the kind listed: the link lists from the menu items'
  std::string_view header;
  std::string_view emptyTitle, emptyText;  // the box when there is nothing to list
  bool closeFrameWhenEmpty;                // the list screen's frame goes with that box
  bool* done;                              // the loop flag set when the list is left
};

// The list, or the record handed on (recordNo above 0, no list shown): sets
// ChosenRecord and gives the record for TakeChosenRecord (-1 when the list
// could not be shown). 0 when the pass ends here: nothing to list or Esc
// (done set), or a hot key that the hot-key table led to another flow.
int ChooseRecord(const RecordList& list, std::string_view file, uint16_t recordNo);
