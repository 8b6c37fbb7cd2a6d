// The step every list flow shares once a record is chosen: read it, make sure
// it is still the one the list showed, and ask its password. Menu items and
// links take it alike; each flow shows its own texts around the outcome.
#pragma once
#include <string_view>

#include "data/link_file.h"
#include "data/menu_file.h"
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
// nothing: record 65535 could exist) or the record handed on.
template <class Rec>
Chosen TakeChosenRecord(std::string_view file, int chosen, Rec& rec, const PasswordAsk& ask);

// A list's hot key: when the list ended with one (PickCommand) on a record,
// the hot-key table decides where it leads. True when it started another flow
// and the list's pass ends here.
bool HotKeyLeadsAway(PickList list, int chosen);
