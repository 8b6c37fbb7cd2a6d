// The menu item editor: the " Create MENU Item " form that adds a record and
// the EDIT MENU list with the " Menu Editor " form that changes one in place.
// Both are passes of their caller's loop and report through ListDone.
#pragma once
#include <cstdint>
#include <string_view>

// fromList: called by a list's SETUP key, so no " Success! " question follows a save.
void CreateMenuItem(std::string_view fileName, bool fromList);
// recordNo 0 shows the EDIT MENU list; any other number is taken as chosen.
void EditMenuItem(std::string_view fileName, uint16_t recordNo);
