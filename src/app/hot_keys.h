// The one table of where each list's hot keys lead: from the list and the
// command it ended with (PickCommand "SETUP", "EDIT", "DELETE") to the flow
// that starts with the chosen record, and what the lists' loop flags do
// afterwards. No flow calls a sibling flow; the lists hand their hot keys here.
#pragma once
#include <cstdint>

#include "state/globals.h"

// FollowHotKey as start-up installs it: starts the flow the table gives for
// the list and PickCommand. False when the key leads nowhere else, and the
// list's own flow goes on with the record, as on Enter. In restricted mode
// each key the table has shows the refusal box instead, and the list comes back.
bool FollowListHotKey(PickList list, uint16_t record);
