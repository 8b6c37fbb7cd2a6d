// The item pick lists: placing the list of a record kind from the layout and
// running the pick-list kit over the entries (loaded and sorted by
// data/pick_entries.h).
#pragma once
#include <cstdint>
#include <string_view>

#include "data/record_kind.h"

// The table every list shares (PickEntries), PickCount, NoItems and
// PickCommand are with the other globals (state/globals.h).

// The chosen record number (with PickCommand "DELETE", "EDIT", "SETUP" for the
// hot keys), 0 when the list was left, -1 when it could not be shown.
int16_t RunPickList(const RecordKind& kind, std::string_view header, const uint8_t colours[6]);
// When a record is no longer the one listed: " ERROR " / " The list has
// changed - please choose again ", over the backdrop. The flow then ends its
// pass and the list comes back.
void ShowListChanged();
// Alt-D, Alt-E and Alt-S end every list with their command.
void RegisterPickKeys();
