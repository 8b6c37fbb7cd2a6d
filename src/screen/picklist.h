// The item pick lists: loading the entries from a record file, sorting them,
// placing the list from the layout and running the pick-list kit.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/text/text.h"
#include "state/globals.h"

struct MenuItemRec;
struct LinkRec;

// The table every list shares (PickEntries), PickCount, NoItems and
// PickCommand are with the other globals (state/globals.h).

// An entry's text, by which the list sorts: two blanks and the title, or two
// blanks and the document name without the blanks around it.
Text<24> MenuPickText(const MenuItemRec& record);
Text<24> LinkPickText(const LinkRec& record);

void LoadMenuItems(std::string_view fileName);
void LoadLinks(std::string_view fileName);
void SortPickEntries(int16_t lo, int16_t hi);
// The chosen record number (with PickCommand "DELETE", "EDIT", "SETUP" for the
// hot keys), 0 when the list was left, -1 when it could not be shown.
int16_t RunMenuPickList(std::string_view header, const uint8_t colours[6]);
int16_t RunLinkPickList(std::string_view header, const uint8_t colours[6]);
// Whether a record, as read now, is still the entry the last list showed
// under its number: another launcher may have removed or moved records since.
bool StillListed(uint16_t record, const MenuItemRec& item);
bool StillListed(uint16_t record, const LinkRec& link);
// When it is not: " ERROR " / " The list has changed - please choose again ",
// over the backdrop. The flow then ends its pass and the list comes back.
void ShowListChanged();
// Alt-D, Alt-E and Alt-S end every list with their command.
void RegisterPickKeys();
