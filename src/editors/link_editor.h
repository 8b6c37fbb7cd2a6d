// The link editor: the LINK UTILITY form that adds a link, and the EDIT LINK
// list with the same form changing one in place. Both are passes of their
// caller's loop and report through ListDone.
#pragma once
#include <cstdint>
#include <string_view>

// The LINK UTILITY window that CreateLinkItem runs in, opened by its callers
// and cleared.
void OpenLinkUtilityWindow();
// fromList: called by a list's SETUP key; a save then closes the caller's
// window and asks no " Success! " question.
void CreateLinkItem(std::string_view fileName, bool fromList);
// A list's SETUP key: CreateLinkItem in its own LINK UTILITY window, which is
// gone again afterwards however the form ended.
void CreateLinkFromList(std::string_view fileName);
// recordNo 0 shows the EDIT LINK list; any other number is taken as chosen.
void EditLinkItem(std::string_view fileName, uint16_t recordNo);
